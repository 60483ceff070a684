#pragma once

// The screens that celebrate an upload and introduce sharing. Their sharing actions are still
// to come: "SEND", "COPY", "COMPARE" and the round next button do nothing yet.

#include "views/screen.h"

class QHBoxLayout;

namespace vandrel {

// A spinner above "Loading...".
class CircleButtonLoading : public QWidget {
    Q_OBJECT
public:
    explicit CircleButtonLoading(QWidget* parent = nullptr);
};

class PostSuccessPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("PostSuccessPageKey");
    explicit PostSuccessPage(Reader read, QWidget* parent = nullptr);

private:
    void render();
    void dontShowAgain();

    QWidget* firstAction_ = nullptr;
    QHBoxLayout* actions_;
};

class ConfirmationPage : public Screen {
    Q_OBJECT
public:
    explicit ConfirmationPage(Reader read, QWidget* parent = nullptr);
};

} // namespace vandrel
