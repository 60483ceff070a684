#pragma once

#include "models/multi_page_forms.h"
#include "platform/provider.h"

namespace vandrel {

// The form of the account flow under way; no form until one starts. A step replaces it whole.
inline const StateProvider<MultiPageForms> multiPageFormProvider{[](Reader) { return MultiPageForms(); }};

} // namespace vandrel
