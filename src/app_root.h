#pragma once

// The root view and the start-up that leads to it.

#include "platform/app_lifecycle.h"
#include "platform/provider.h"
#include "views/screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>

#include "custom_router.h"

namespace vandrel {

// Follows the application's lifecycle for the status WebSocket, waits for the account state
// to be restored from the device, then shows the router and tells of any store found damaged.
// When the restore fails it says why instead of staying empty.
class AppRoot : public Screen {
    Q_OBJECT
public:
    AppRoot(Reader read, QWidget* parent = nullptr);

    CustomRouter* router() const { return router_; }
    QWidget* failureView() const { return failure_; }

    // What the root view says when start-up could not restore the account state.
    struct Failure {
        bool alreadyRunning;
        QString title;
        QString body;
    };
    static Failure describe(std::exception_ptr failure);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void lifecycleChanged(AppLifecycleState state);
    void render();
    void showFailure(std::exception_ptr failure);
    void tellOfDamagedStores();

    QPointer<CustomRouter> router_;
    QPointer<QWidget> failure_;
};

// The folder of the local stores: the user's documents folder (VANDREL_DOCUMENTS_DIR instead,
// in a build with development overrides).
QString documentsDirectory();

// Start-up after the toolkit: the desktop window's set-up or, on a phone, push messaging; the
// store engine in the documents folder; then window, shown empty, and once its first frame is
// out the theme and the root view inside it.
QCoro::Task<AppRoot*> startApplication(Reader read, QWidget& window, QString storeDirectory);

} // namespace vandrel
