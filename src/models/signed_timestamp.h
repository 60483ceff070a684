#pragma once

#include "models/record_support.h"

namespace vandrel {

// The proof of key possession sent with signed requests.
class SignedTimestamp {
public:
    struct Fields {
        // Upper-case hex of the bytes of the signed ISO-8601 UTC time.
        QString msg{};
        // Upper-case hex of the 64-byte Ed25519 signature of those bytes.
        QString signature{};
        // Base58 public key of the signing key pair.
        QString publicKey{};

        static constexpr auto list()
        {
            return std::tuple{field(&Fields::msg, "msg"), field(&Fields::signature, "signature"),
                              field(&Fields::publicKey, "publicKey")};
        }
    };

    explicit SignedTimestamp(Fields fields) : f_(std::move(fields)) {}

    const QString& msg() const { return f_.msg; }
    const QString& signature() const { return f_.signature; }
    const QString& publicKey() const { return f_.publicKey; }

    QString toString() const { return recordText(u"SignedTimestamp", f_); }

    friend bool operator==(const SignedTimestamp& a, const SignedTimestamp& b) { return a.f_ == b.f_; }
    friend size_t qHash(const SignedTimestamp& stamp, size_t seed = 0) { return qHash(stamp.f_, seed); }

private:
    Fields f_;
};

} // namespace vandrel
