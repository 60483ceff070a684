#pragma once

#include "platform/provider.h"
#include "platform/ui/overlay_host.h"

#include <QPointer>
#include <QWidget>

namespace vandrel {

class Navigator;

// Wraps the screens of the shell and, on a desktop whose build the app store has overtaken,
// shows the "App out of Date" notice over them. The notice comes once; after the user has
// dismissed it, it comes back with the next screen shown, never stacked on itself.
class CustomUpgrader : public QWidget {
    Q_OBJECT
public:
    CustomUpgrader(Reader read, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // The notice, while it is up.
    OverlayRoute* alert() const { return alert_; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // A screen came in (or the version check answered): the notice is shown if it is due.
    void built();
    void showAlert();

    Reader read_;
    QWidget* child_;
    QPointer<Navigator> navigator_;
    QPointer<OverlayRoute> alert_;
    bool shown_ = false;
};

} // namespace vandrel
