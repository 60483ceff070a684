#pragma once

#include "models/record_support.h"
#include "models/toggle_state.h"

#include <QHashFunctions>

namespace vandrel {

// Per-account settings of this device.
class UserDeviceSettings {
public:
    struct Fields {
        bool showToolTips = true;
        ToggleState biometrics = ToggleState::off;

        static constexpr auto list()
        {
            return std::tuple{
                field(&Fields::showToolTips, "showToolTips"),
                field(&Fields::biometrics, "biometrics", &Changes::biometrics),
            };
        }
    };
    struct Changes {
        std::optional<ToggleState> biometrics{};
    };

    // The defaults.
    UserDeviceSettings() = default;
    explicit UserDeviceSettings(Fields fields) : f_(fields) {}

    bool showToolTips() const { return f_.showToolTips; }
    ToggleState biometrics() const { return f_.biometrics; }

    UserDeviceSettings copyWith(const Changes& changes) const { return UserDeviceSettings(changedFields(f_, changes)); }
    // Absent or null "showToolTips" gives true, absent or null "biometrics" gives off; a
    // biometrics name other than the three raises ArgumentError, a wrong type TypeError.
    static UserDeviceSettings fromJson(const Json& map)
    {
        return UserDeviceSettings(readFields<Fields>(map, u"UserDeviceSettings"));
    }
    Json toJson() const { return jsonOf(f_); }
    QString toString() const { return recordText(u"UserDeviceSettings", f_); }

    friend bool operator==(const UserDeviceSettings& a, const UserDeviceSettings& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UserDeviceSettings& s, size_t seed = 0) { return qHash(s.f_, seed); }

private:
    Fields f_;
};

// Device-wide settings, not tied to an account.
class GlobalDeviceSettings {
public:
    struct Fields {
        // Stored and carried along; nothing decides anything on it.
        bool isFirstOpen = true;
        bool hideCreateSuccess = false;

        static constexpr auto list()
        {
            return std::tuple{
                field(&Fields::isFirstOpen, "isFirstOpen"),
                field(&Fields::hideCreateSuccess, "hideCreateSuccess", &Changes::hideCreateSuccess),
            };
        }
    };
    struct Changes {
        std::optional<bool> hideCreateSuccess{};
    };

    // The defaults.
    GlobalDeviceSettings() = default;
    explicit GlobalDeviceSettings(Fields fields) : f_(fields) {}

    bool isFirstOpen() const { return f_.isFirstOpen; }
    bool hideCreateSuccess() const { return f_.hideCreateSuccess; }

    GlobalDeviceSettings copyWith(const Changes& changes) const
    {
        return GlobalDeviceSettings(changedFields(f_, changes));
    }
    // Absent or null keys give true and false.
    static GlobalDeviceSettings fromJson(const Json& map)
    {
        return GlobalDeviceSettings(readFields<Fields>(map, u"GlobalDeviceSettings"));
    }
    Json toJson() const { return jsonOf(f_); }
    QString toString() const { return recordText(u"GlobalDeviceSettings", f_); }

    friend bool operator==(const GlobalDeviceSettings& a, const GlobalDeviceSettings& b) { return a.f_ == b.f_; }
    friend size_t qHash(const GlobalDeviceSettings& s, size_t seed = 0) { return qHash(s.f_, seed); }

private:
    Fields f_;
};

} // namespace vandrel
