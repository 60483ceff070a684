#pragma once

#include "models/record_support.h"

namespace vandrel {

// One shared vault as the client holds it.
class SharedVault {
public:
    struct Fields {
        // The vault's recovery phrase, source of its key pair and encryption key; never part of
        // the text form.
        QString mnemonic{};
        QString publicKey{};
        QString ownerUsername{};
        QString name{};
        bool canMembersUpload = false;
        bool canMembersDelete = false;
        QStringList memberUsernames{};

        static constexpr auto list()
        {
            return std::tuple{
                field(&Fields::mnemonic, "mnemonic").secret(),
                field(&Fields::publicKey, "publicKey"),
                field(&Fields::ownerUsername, "ownerUsername"),
                field(&Fields::name, "name", &Changes::name),
                field(&Fields::canMembersUpload, "canMembersUpload", &Changes::canMembersUpload),
                field(&Fields::canMembersDelete, "canMembersDelete", &Changes::canMembersDelete),
                field(&Fields::memberUsernames, "memberUsernames"),
            };
        }
    };
    struct Changes {
        std::optional<QString> name{};
        std::optional<bool> canMembersUpload{};
        std::optional<bool> canMembersDelete{};
    };

    explicit SharedVault(Fields fields) : f_(std::move(fields)) {}

    const QString& mnemonic() const { return f_.mnemonic; }
    const QString& publicKey() const { return f_.publicKey; }
    const QString& ownerUsername() const { return f_.ownerUsername; }
    const QString& name() const { return f_.name; }
    bool canMembersUpload() const { return f_.canMembersUpload; }
    bool canMembersDelete() const { return f_.canMembersDelete; }
    const QStringList& memberUsernames() const { return f_.memberUsernames; }

    SharedVault copyWith(const Changes& changes) const { return SharedVault(changedFields(f_, changes)); }
    // "mnemonic", "publicKey", "ownerUsername", "name": required texts; the two rights: booleans,
    // absent or null giving false; "memberUsernames": texts, absent or null giving none.
    static SharedVault fromJson(const Json& map) { return SharedVault(readFields<Fields>(map, u"SharedVault")); }
    QString toString() const { return recordText(u"SharedVault", f_); }

    friend bool operator==(const SharedVault& a, const SharedVault& b) { return a.f_ == b.f_; }
    friend size_t qHash(const SharedVault& vault, size_t seed = 0) { return qHash(vault.f_, seed); }

private:
    Fields f_;
};

} // namespace vandrel
