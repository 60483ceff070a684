#pragma once

#include "platform/provider.h"

#include <QString>

namespace vandrel {

enum class Platform { Windows, MacOS, Linux, Android, IOS };

// The operating system this build runs on. Tests override the entry to walk the macOS and
// phone branches on this machine.
constexpr Platform buildPlatform()
{
#if defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_MACOS)
    return Platform::MacOS;
#elif defined(Q_OS_ANDROID)
    return Platform::Android;
#elif defined(Q_OS_IOS)
    return Platform::IOS;
#else
    return Platform::Linux;
#endif
}

inline const Provider<Platform> platformProvider{[](Reader) { return buildPlatform(); }};

inline bool isPhone(Platform p)
{
    return p == Platform::Android || p == Platform::IOS;
}

} // namespace vandrel
