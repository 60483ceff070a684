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
        bool operator==(const Fields&) const = default;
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

    SharedVault copyWith(const Changes& changes) const;
    // "mnemonic", "publicKey", "ownerUsername", "name": required texts; the two rights: booleans,
    // absent or null giving false; "memberUsernames": texts, absent or null giving none.
    static SharedVault fromJson(const Json& map);
    QString toString() const;

    bool operator==(const SharedVault&) const = default;

private:
    Fields f_;
};
size_t qHash(const SharedVault& vault, size_t seed = 0);

} // namespace vandrel
