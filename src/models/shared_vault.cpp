/*
 * Out-of-line bodies for SharedVault's copy, JSON reading, text form and hash, each spelling out
 * the seven fields by hand on a copy of f_ rather than going through the field list.
 */
#include "models/shared_vault.h"

namespace vandrel {

SharedVault SharedVault::copyWith(const Changes& changes) const
{
    Fields f = f_;
    // Each unset change keeps the current value: a change setting only canMembersUpload to true
    // leaves the name and the delete right as they were.
    f.name = changes.name.value_or(f_.name);
    f.canMembersUpload = changes.canMembersUpload.value_or(f_.canMembersUpload);
    f.canMembersDelete = changes.canMembersDelete.value_or(f_.canMembersDelete);
    return SharedVault(std::move(f));
}

SharedVault SharedVault::fromJson(const Json& map)
{
    const JsonFields fields(map, u"SharedVault");
    // The four texts must be present. Absent or null rights read as false, and an absent or null
    // member list reads as empty.
    return SharedVault({
        .mnemonic = fields.text("mnemonic"),
        .publicKey = fields.text("publicKey"),
        .ownerUsername = fields.text("ownerUsername"),
        .name = fields.text("name"),
        .canMembersUpload = fields.optionalBool("canMembersUpload").value_or(false),
        .canMembersDelete = fields.optionalBool("canMembersDelete").value_or(false),
        .memberUsernames = fields.optionalTextList("memberUsernames").value_or(QStringList()),
    });
}

QString SharedVault::toString() const
{
    // The mnemonic is left out, so the recovery phrase never shows in the text form, while qHash
    // below still mixes it in.
    return recordText(u"SharedVault", {
                                          {u"publicKey", f_.publicKey},
                                          {u"ownerUsername", f_.ownerUsername},
                                          {u"name", f_.name},
                                          {u"canMembersUpload", textOf(f_.canMembersUpload)},
                                          {u"canMembersDelete", textOf(f_.canMembersDelete)},
                                          {u"memberUsernames", textOf(f_.memberUsernames)},
                                      });
}

size_t qHash(const SharedVault& vault, size_t seed)
{
    return qHashMulti(seed, vault.mnemonic(), vault.publicKey(), vault.ownerUsername(), vault.name(),
                      vault.canMembersUpload(), vault.canMembersDelete(), vault.memberUsernames());
}

} // namespace vandrel
