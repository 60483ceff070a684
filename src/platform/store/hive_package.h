#pragma once

#include "platform/clock.h"
#include "platform/provider.h"
#include "platform/store/box_engine.h"

namespace vandrel {

// A store engine in `directory` (set later with init() when empty) on the client's clock.
inline std::unique_ptr<BoxEngine> makeBoxEngine(Reader read, const QString& directory = QString())
{
    auto engine = std::make_unique<BoxEngine>();
    if (!directory.isEmpty()) engine->init(directory);
    Clock& clock = read(clockProvider);
    engine->setClock([&clock] { return clock.now().toDateTime(); });
    return engine;
}

// The store engine of the application; start-up gives it the documents directory with init().
inline const Provider<BoxEngine> hivePackageProvider{[](Reader read) { return makeBoxEngine(read); }};

} // namespace vandrel
