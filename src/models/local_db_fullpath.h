#pragma once

#include "models/record_support.h"

namespace vandrel {

// A clear-text path that earlier versions kept on the device, for a file stored before paths
// were encrypted.
class LocalDBFullpath {
public:
    struct Fields {
        QString cid{};
        QString fullPath{};
        bool operator==(const Fields&) const = default;
    };

    explicit LocalDBFullpath(Fields fields) : f_(std::move(fields)) {}

    const QString& cid() const { return f_.cid; }
    const QString& fullPath() const { return f_.fullPath; }

    // Both keys are required texts.
    static LocalDBFullpath fromJson(const Json& map);
    Json toJson() const;
    QString toString() const;

    bool operator==(const LocalDBFullpath&) const = default;

private:
    Fields f_;
};
inline size_t qHash(const LocalDBFullpath& path, size_t seed = 0)
{
    return qHashMulti(seed, path.cid(), path.fullPath());
}

} // namespace vandrel
