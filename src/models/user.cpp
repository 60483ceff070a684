#include "models/user.h"

namespace vandrel {

UnlockedUserAuth UnlockedUserAuth::fromLoginAnswer(const Json& answer, QString dek, QString publicKey)
{
    const JsonFields fields(answer, u"Login answer");
    return UnlockedUserAuth({.dek = std::move(dek),
                             .publicKey = std::move(publicKey),
                             .username = fields.text("username"),
                             .token = fields.text("token"),
                             .id = fields.integer("id"),
                             .guid = fields.text("guid"),
                             .email = fields.text("email"),
                             .phone = fields.text("phone"),
                             .twoFactor = fields.integer("twoFactor"),
                             .totalBytesPinned = fields.integer("totalBytesPinned")});
}

UnlockedUserAuth UnlockedUserAuth::copyWith(const Changes& changes) const
{
    Fields f = f_;
    f.email = changes.email.value_or(f_.email);
    f.phone = changes.phone.value_or(f_.phone);
    f.twoFactor = changes.twoFactor.value_or(f_.twoFactor);
    return UnlockedUserAuth(std::move(f));
}

QString UnlockedUserAuth::toString() const
{
    return recordText(u"User", {
                                   {u"publicKey", f_.publicKey},
                                   {u"username", f_.username},
                                   {u"id", textOf(f_.id)},
                                   {u"guid", f_.guid},
                                   {u"email", f_.email},
                                   {u"phone", f_.phone},
                                   {u"twoFactor", textOf(f_.twoFactor)},
                                   {u"totalBytesPinned", textOf(f_.totalBytesPinned)},
                               });
}

size_t qHash(const UnlockedUserAuth& user, size_t seed)
{
    return qHashMulti(seed, user.dek(), user.publicKey(), user.username(), user.token(), user.id(), user.guid(),
                      user.email(), user.phone(), user.twoFactor(), user.totalBytesPinned());
}

} // namespace vandrel
