#include "platform/ui/first_frame.h"

#include "platform/change_notifier.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vandrel {

namespace {

// Says `changed` two turns after the window's first expose: the expose paints the frame, the
// first turn lets what it queued (a flush, a watcher of the frame) run, the second says so.
class FramePainted final : public ChangeNotifier {
public:
    explicit FramePainted(QWindow* window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!exposed_ && event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            exposed_ = true;
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { emit changed(); }); });
        }
        return false;
    }

private:
    bool exposed_ = false;
};

} // namespace

QCoro::Task<> firstFrameOut(QWidget& window, Clock& clock)
{
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) co_return;
    FramePainted painted(handle);
    const std::unique_ptr<OneShotTimer> giveUp =
        clock.singleShot(kFirstFrameWait, [&painted] { emit painted.changed(); });
    co_await qCoro(&painted, &ChangeNotifier::changed);
}

} // namespace vandrel
