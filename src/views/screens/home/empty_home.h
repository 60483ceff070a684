#pragma once

// The home page of a vault without any file: a welcome panel whose "STORE FILES" starts an
// upload, with "LOGIN" beside it for a user without an unlocked account.

#include "platform/provider.h"

#include <QWidget>

class QLabel;

namespace vandrel {

class EmptyHome : public QWidget {
    Q_OBJECT
public:
    explicit EmptyHome(Reader read, QWidget* parent = nullptr);

    // The spotlight shows in windows at most this wide; the welcome text is larger from kLargeTextWidth.
    static constexpr int kSpotlightMaxWidth = 500;
    static constexpr int kLargeTextWidth = 550;

    void setUnlocked(bool unlocked);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Reader read_;
    QWidget* spotlight_;
    QWidget* arrow_;
    QWidget* panel_;
    QLabel* welcome_;
    QWidget* login_;
};

} // namespace vandrel
