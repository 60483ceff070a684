#pragma once

#include <QWidget>

namespace vandrel {

class OverlayRoute;

// The register prompt shown to a user without an account: the fixed title and footer around
// the caller's body, a close button, "LOGIN" (to "/login") and "REGISTER" (to "/register").
class ModalAuthPrompt : public QWidget {
    Q_OBJECT
public:
    explicit ModalAuthPrompt(const QString& body, QWidget* parent = nullptr);

    static const QString title;  // "Create a Free \nAccount"
    static const QString footer; // "Up to 1GB of storage free"

private:
    void closeAndGo(const QString& path);
};

// Opens the prompt as a bottom sheet keyed "RegisterModal" over context's window.
OverlayRoute* showModalAuthPrompt(QWidget* context, const QString& body);

} // namespace vandrel
