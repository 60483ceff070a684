#pragma once

// The desktop window's set-up at start-up: its minimum size and, where the platform has one,
// a background effect behind the window's content.

#include "platform/provider.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QSize>

class QWidget;

namespace vandrel {

// The effect start-up asks for on Windows and macOS: a translucent, blurred backdrop (the
// system's acrylic material on Windows 11).
inline constexpr int kAcrylicBackgroundEffect = 3;
inline constexpr QSize kMinimumWindowSize{900, 700};

class WindowEffects {
public:
    virtual ~WindowEffects() = default;
    virtual QCoro::Task<> ensureInitialized() = 0;
    virtual QCoro::Task<> setMinimumSize(QWidget& window, QSize size) = 0;
    // Does nothing where the platform offers no such effect.
    virtual QCoro::Task<> setBackgroundEffect(QWidget& window, int effect, QColor color, bool dark) = 0;
};

class QtWindowEffects final : public WindowEffects {
public:
    QCoro::Task<> ensureInitialized() override { co_return; }
    QCoro::Task<> setMinimumSize(QWidget& window, QSize size) override;
    QCoro::Task<> setBackgroundEffect(QWidget& window, int effect, QColor color, bool dark) override;
};

// Applies the minimum size like the real one and keeps the effects asked for.
class RecordingWindowEffects final : public WindowEffects {
public:
    QCoro::Task<> ensureInitialized() override
    {
        ++initializations;
        co_return;
    }
    QCoro::Task<> setMinimumSize(QWidget& window, QSize size) override;
    QCoro::Task<> setBackgroundEffect(QWidget&, int effect, QColor color, bool dark) override
    {
        effects.append({effect, color, dark});
        co_return;
    }

    struct Effect {
        int effect;
        QColor color;
        bool dark;
    };
    int initializations = 0;
    QList<Effect> effects;
};

inline const Provider<WindowEffects> windowEffectsProvider{
    [](Reader) -> std::unique_ptr<WindowEffects> { return std::make_unique<QtWindowEffects>(); }};

// On a desktop: the console lines around the set-up, the minimum size of 900 by 700 and, on
// Windows and macOS, the acrylic backdrop (transparent tint, dark). Nothing on a phone.
QCoro::Task<> configureDesktopWindow(Reader read, QWidget& window);

} // namespace vandrel
