#include "platform/ui/startup_probe.h"

#include "platform/ui/router.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace vandrel {

namespace {

long long monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class StartupProbe : public QObject {
public:
    StartupProbe(QWidget& window, std::function<bool()> drawn) : QObject(&window), drawn_(std::move(drawn)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            QTimer::singleShot(0, this, [this] { framePainted(); });
        return false;
    }

private:
    void framePainted()
    {
        if (!firstFrame_) {
            firstFrame_ = true;
            std::printf("first frame %lld\n", monotonicNs());
        }
        if (!fullyDrawn_ && drawn_()) {
            fullyDrawn_ = true;
            std::printf("fully drawn %lld\n", monotonicNs());
        }
        std::fflush(stdout);
    }

    std::function<bool()> drawn_;
    bool firstFrame_ = false;
    bool fullyDrawn_ = false;
};

} // namespace

void probeStartup(QWidget& window, std::function<bool()> drawn)
{
    window.winId(); // the native window, so its events can be watched from the first one
    auto* probe = new StartupProbe(window, std::move(drawn));
    // The native window is exposed; a widget shown in a window already out paints on the
    // widget's own update request.
    window.windowHandle()->installEventFilter(probe);
    window.installEventFilter(probe);
}

bool showsFirstScreen(const QWidget& window)
{
    const auto* router = window.findChild<Router*>();
    const QWidget* screen = router ? router->topScreen() : nullptr;
    return screen && screen->isVisible();
}

} // namespace vandrel
