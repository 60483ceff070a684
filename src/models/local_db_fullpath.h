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

        static constexpr auto list()
        {
            return std::tuple{field(&Fields::cid, "cid"), field(&Fields::fullPath, "fullPath")};
        }
    };

    explicit LocalDBFullpath(Fields fields) : f_(std::move(fields)) {}

    const QString& cid() const { return f_.cid; }
    const QString& fullPath() const { return f_.fullPath; }

    // Both keys are required texts.
    static LocalDBFullpath fromJson(const Json& map)
    {
        return LocalDBFullpath(readFields<Fields>(map, u"LocalDBFullpath"));
    }
    Json toJson() const { return jsonOf(f_); }
    QString toString() const { return recordText(u"LocalDBFullpath", f_); }

    friend bool operator==(const LocalDBFullpath& a, const LocalDBFullpath& b) { return a.f_ == b.f_; }
    friend size_t qHash(const LocalDBFullpath& path, size_t seed = 0) { return qHash(path.f_, seed); }

private:
    Fields f_;
};

} // namespace vandrel
