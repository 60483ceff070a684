#pragma once

// The account state. Never stored or sent; the unlocked record is read from a login answer.

#include "models/record_support.h"
#include "models/union.h"

namespace vandrel {

class UnlockedUserAuth {
public:
    struct Fields {
        // The account's recovery phrase; never part of the text form.
        QString dek{};
        // Base58 Ed25519 public key derived from the phrase.
        QString publicKey{};
        QString username{};
        // The backend's bearer token; never part of the text form.
        QString token{};
        qint64 id = 0;
        QString guid{};
        QString email{};
        QString phone{};
        // Non-zero when SMS verification is on.
        qint64 twoFactor = 0;
        qint64 totalBytesPinned = 0;

        static constexpr auto list()
        {
            return std::tuple{
                field(&Fields::dek, "dek").secret().supplied(),
                field(&Fields::publicKey, "publicKey").supplied(),
                field(&Fields::username, "username"),
                field(&Fields::token, "token").secret(),
                field(&Fields::id, "id"),
                field(&Fields::guid, "guid"),
                field(&Fields::email, "email", &Changes::email),
                field(&Fields::phone, "phone", &Changes::phone),
                field(&Fields::twoFactor, "twoFactor", &Changes::twoFactor),
                field(&Fields::totalBytesPinned, "totalBytesPinned"),
            };
        }
    };
    struct Changes {
        std::optional<QString> email{};
        std::optional<QString> phone{};
        std::optional<qint64> twoFactor{};
    };

    explicit UnlockedUserAuth(Fields fields) : f_(std::move(fields)) {}
    // The account a login answer of the backend unlocks with this phrase and its key: the answer's
    // "username", "token", "id", "guid", "email", "phone", "twoFactor" and "totalBytesPinned".
    // A key missing or a value of the wrong type or out of range raises TypeError.
    static UnlockedUserAuth fromLoginAnswer(const Json& answer, QString dek, QString publicKey);

    const QString& dek() const { return f_.dek; }
    const QString& publicKey() const { return f_.publicKey; }
    const QString& username() const { return f_.username; }
    const QString& token() const { return f_.token; }
    qint64 id() const { return f_.id; }
    const QString& guid() const { return f_.guid; }
    const QString& email() const { return f_.email; }
    const QString& phone() const { return f_.phone; }
    qint64 twoFactor() const { return f_.twoFactor; }
    qint64 totalBytesPinned() const { return f_.totalBytesPinned; }

    UnlockedUserAuth copyWith(const Changes& changes) const { return UnlockedUserAuth(changedFields(f_, changes)); }
    QString toString() const { return recordText(u"User", f_); }

    friend bool operator==(const UnlockedUserAuth& a, const UnlockedUserAuth& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UnlockedUserAuth& user, size_t seed = 0) { return qHash(user.f_, seed); }

private:
    Fields f_;
};

// The accounts cached on this device.
class LockedUserAuth {
public:
    explicit LockedUserAuth(QStringList usernames) : usernames_(std::move(usernames)) {}
    const QStringList& usernames() const { return usernames_; }
    QString toString() const { return recordText(u"User.locked", {{u"usernames", textOf(usernames_)}}); }
    bool operator==(const LockedUserAuth&) const = default;

private:
    QStringList usernames_;
};
inline size_t qHash(const LockedUserAuth& user, size_t seed = 0)
{
    return qHash(user.usernames(), seed);
}

struct LoadingUserAuth : FieldlessRecord<LoadingUserAuth> {
    static constexpr QStringView text = u"User.loading()";
};
struct LoggedOutUserAuth : FieldlessRecord<LoggedOutUserAuth> {
    static constexpr QStringView text = u"User.loggedOut()";
};

class User : public Union<UnlockedUserAuth, LockedUserAuth, LoadingUserAuth, LoggedOutUserAuth> {
public:
    using Union::Union;

    static User locked(QStringList usernames) { return LockedUserAuth(std::move(usernames)); }
    static User loading() { return LoadingUserAuth(); }
    static User loggedOut() { return LoggedOutUserAuth(); }

    template <typename R>
    struct Handlers {
        std::function<R(const UnlockedUserAuth&)> unlocked{};
        std::function<R(const LockedUserAuth&)> locked{};
        std::function<R(const LoadingUserAuth&)> loading{};
        std::function<R(const LoggedOutUserAuth&)> loggedOut{};
    };
    // map(unlocked, locked, loading, loggedOut) comes from Union.
    template <typename R>
    R maybeMap(const Handlers<R>& handlers, const std::function<R()>& orElse) const
    {
        return maybeMapWith<R>({handlers.unlocked, handlers.locked, handlers.loading, handlers.loggedOut}, orElse);
    }
};

} // namespace vandrel
