/*
 * Unwraps a MultiPageForms into one named step, for screens that already know which step they are
 * on.
 */
#include "models/multi_page_forms.h"

#include "utils/exceptions.h"

namespace vandrel {

namespace {

// Returns a copy of the held alternative, so the result outlives form. Asking for any other
// alternative, NoForm included, throws instead.
template <typename V>
V formAs(const MultiPageForms& form)
{
    if (const V* variant = std::get_if<V>(&form.variant())) return *variant;
    throw ArgumentError(QStringLiteral("Unexpected form state"));
}

} // namespace

UnlockNeedingMnemonic asUnlockNeedingMnemonic(const MultiPageForms& form)
{
    return formAs<UnlockNeedingMnemonic>(form);
}
RegisterStep1 asRegisterStep1(const MultiPageForms& form)
{
    return formAs<RegisterStep1>(form);
}
IncompleteRegister asIncompleteRegister(const MultiPageForms& form)
{
    return formAs<IncompleteRegister>(form);
}
Sms2faForm asSms2fa(const MultiPageForms& form)
{
    return formAs<Sms2faForm>(form);
}

} // namespace vandrel
