#include "platform/ui/window_setup.h"

#include "platform/host_platform.h"

#include <QDebug>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>

#include <dwmapi.h>
#endif

namespace vandrel {

QCoro::Task<> QtWindowEffects::setMinimumSize(QWidget& window, QSize size)
{
    window.setMinimumSize(size);
    co_return;
}

QCoro::Task<> RecordingWindowEffects::setMinimumSize(QWidget& window, QSize size)
{
    window.setMinimumSize(size);
    co_return;
}

QCoro::Task<> QtWindowEffects::setBackgroundEffect(QWidget& window, int effect, QColor color, bool dark)
{
#ifdef Q_OS_WIN
    // Windows 11 draws its system backdrops itself; the attribute numbers are those of the
    // Windows SDK (DWMWA_USE_IMMERSIVE_DARK_MODE, DWMWA_SYSTEMBACKDROP_TYPE), spelled out
    // because older SDK headers lack them. Earlier versions ignore both.
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    const BOOL darkMode = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd, 20, &darkMode, sizeof darkMode);
    const int backdrop = effect;
    DwmSetWindowAttribute(hwnd, 38, &backdrop, sizeof backdrop);
    Q_UNUSED(color); // the system's material has its own tint; the transparent colour adds none
#else
    // No backdrop this build can ask the platform for (on macOS it would take an
    // NSVisualEffectView under the window's content): the window keeps its own background.
    Q_UNUSED(window);
    Q_UNUSED(effect);
    Q_UNUSED(color);
    Q_UNUSED(dark);
#endif
    co_return;
}

QCoro::Task<> configureDesktopWindow(Reader read, QWidget& window)
{
    const Platform platform = read(platformProvider);
    if (isPhone(platform)) co_return;
    qInfo().noquote() << "Configuring Desktop Window....";
    WindowEffects& effects = read(windowEffectsProvider);
    co_await effects.ensureInitialized();
    QCoro::Task<> minimum = effects.setMinimumSize(window, kMinimumWindowSize);
    co_await std::move(minimum);
    if (platform == Platform::Windows || platform == Platform::MacOS) {
        QCoro::Task<> backdrop =
            effects.setBackgroundEffect(window, kAcrylicBackgroundEffect, QColor(0, 0, 0, 0), true);
        co_await std::move(backdrop);
    }
    qInfo().noquote() << "Window configured!";
}

} // namespace vandrel
