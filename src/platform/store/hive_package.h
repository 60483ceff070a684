#pragma once

#include "platform/provider.h"
#include "platform/store/box_engine.h"

namespace vandrel {

// The store engine of the application; start-up gives it the documents directory with init().
inline const Provider<BoxEngine> hivePackageProvider{[](Reader) { return std::make_unique<BoxEngine>(); }};

} // namespace vandrel
