#pragma once

#include "constants.h"
#include "platform/provider.h"

namespace vandrel {

// The limits the HTTP client and the WebSocket hold answers to: the compiled-in ones, which tests
// replace with small ones.
inline const Provider<AnswerLimits> answerLimitsProvider{[](Reader) { return kAnswerLimits(); }};

} // namespace vandrel
