#include "models/multi_page_forms.h"

#include "utils/exceptions.h"

namespace vandrel {

UnlockNeedingMnemonic UnlockNeedingMnemonic::copyWith(const Changes& changes) const
{
    Fields f = f_;
    f.password = changes.password.value_or(f_.password);
    return UnlockNeedingMnemonic(std::move(f));
}

QString UnlockNeedingMnemonic::toString() const
{
    return recordText(u"MultiPageForms.unlockNeedingMnemonic", {
                                                                   {u"username", textOf(f_.username)},
                                                                   {u"phone", textOf(f_.phone)},
                                                                   {u"email", textOf(f_.email)},
                                                               });
}

size_t qHash(const UnlockNeedingMnemonic& form, size_t seed)
{
    seed = hashOptional(form.username(), seed);
    seed = hashOptional(form.phone(), seed);
    seed = hashOptional(form.email(), seed);
    return qHash(form.password(), seed);
}

QString RegisterStep1::toString() const
{
    return recordText(u"MultiPageForms.registerStep1", {{u"phone", textOf(f_.phone)}, {u"email", textOf(f_.email)}});
}

size_t qHash(const RegisterStep1& form, size_t seed)
{
    return hashOptional(form.email(), hashOptional(form.phone(), seed));
}

QString IncompleteRegister::toString() const
{
    return recordText(u"MultiPageForms.incompleteRegister", {{u"phone", textOf(f_.phone)}});
}

size_t qHash(const IncompleteRegister& form, size_t seed)
{
    return qHashMulti(hashOptional(form.phone(), seed), form.password(), form.mnemonic());
}

QString Sms2faForm::toString() const
{
    return recordText(u"MultiPageForms.sms2fa", {{u"phoneNumber", f_.phoneNumber}});
}

size_t qHash(const Sms2faForm& form, size_t seed)
{
    return qHashMulti(seed, form.phoneNumber(), form.password(), form.mnemonic());
}

namespace {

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
