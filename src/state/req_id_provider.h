#pragma once

#include "platform/provider.h"

#include <QUuid>

#include <functional>

namespace vandrel {

// Each call gives a new random version-4 UUID in its 36-character text form.
using ReqIdGenerator = std::function<QString()>;

inline const Provider<ReqIdGenerator> newReqIdProvider{
    [](Reader) { return ReqIdGenerator([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); }); }};

} // namespace vandrel
