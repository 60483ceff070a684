/*
 * Out-of-line copyWith, fromJson, toJson and toString for the two device settings records,
 * converting them to and from the JSON objects they are stored as.
 */
#include "models/device_settings.h"

namespace vandrel {

UserDeviceSettings UserDeviceSettings::copyWith(const Changes& changes) const
{
    // Only biometrics can change, and showToolTips is carried over as it is.
    return UserDeviceSettings(
        {.showToolTips = f_.showToolTips, .biometrics = changes.biometrics.value_or(f_.biometrics)});
}

UserDeviceSettings UserDeviceSettings::fromJson(const Json& map)
{
    const JsonFields fields(map, u"UserDeviceSettings");
    const Json* biometrics = fields.find("biometrics");
    // For example, {"biometrics": null} gives showToolTips true and biometrics off, the same as an
    // empty object.
    return UserDeviceSettings({
        .showToolTips = fields.optionalBool("showToolTips").value_or(true),
        .biometrics = biometrics && !biometrics->is_null() ? toggleStateFromJson(*biometrics) : ToggleState::off,
    });
}

Json UserDeviceSettings::toJson() const
{
    Json json = Json::object();
    json["showToolTips"] = f_.showToolTips;
    // Biometrics is written as its state's name, the form that fromJson reads back through
    // toggleStateFromJson.
    json["biometrics"] = jsonOf(toggleStateName(f_.biometrics));
    return json;
}

QString UserDeviceSettings::toString() const
{
    return recordText(u"UserDeviceSettings",
                      {{u"showToolTips", textOf(f_.showToolTips)}, {u"biometrics", textOf(f_.biometrics)}});
}

GlobalDeviceSettings GlobalDeviceSettings::copyWith(const Changes& changes) const
{
    // Only hideCreateSuccess can change, and isFirstOpen is carried over as it is.
    return GlobalDeviceSettings(
        {.isFirstOpen = f_.isFirstOpen, .hideCreateSuccess = changes.hideCreateSuccess.value_or(f_.hideCreateSuccess)});
}

GlobalDeviceSettings GlobalDeviceSettings::fromJson(const Json& map)
{
    const JsonFields fields(map, u"GlobalDeviceSettings");
    // An empty object gives isFirstOpen true and hideCreateSuccess false.
    return GlobalDeviceSettings({.isFirstOpen = fields.optionalBool("isFirstOpen").value_or(true),
                                 .hideCreateSuccess = fields.optionalBool("hideCreateSuccess").value_or(false)});
}

Json GlobalDeviceSettings::toJson() const
{
    Json json = Json::object();
    json["isFirstOpen"] = f_.isFirstOpen;
    json["hideCreateSuccess"] = f_.hideCreateSuccess;
    return json;
}

QString GlobalDeviceSettings::toString() const
{
    return recordText(u"GlobalDeviceSettings",
                      {{u"isFirstOpen", textOf(f_.isFirstOpen)}, {u"hideCreateSuccess", textOf(f_.hideCreateSuccess)}});
}

} // namespace vandrel
