/*
 * Declares haptic feedback as an interface with two calls. NoHaptics ignores both, and
 * RecordingHaptics appends each call's name to `feedback` for a test to read. The provider entry
 * gives every container a NoHaptics unless the container overrides it.
 */
#pragma once

#include "platform/provider.h"

#include <QStringList>

namespace vandrel {

// Haptic feedback; desktops have none, phones' shells fill it.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void heavyImpact() = 0;
    virtual void selectionClick() = 0;
};

class NoHaptics final : public Haptics {
public:
    void heavyImpact() override {}
    void selectionClick() override {}
};

class RecordingHaptics final : public Haptics {
public:
    void heavyImpact() override { feedback << QStringLiteral("heavyImpact"); }
    void selectionClick() override { feedback << QStringLiteral("selectionClick"); }
    QStringList feedback;
};

inline const Provider<Haptics> hapticsProvider{
    [](Reader) -> std::unique_ptr<Haptics> { return std::make_unique<NoHaptics>(); }};

} // namespace vandrel
