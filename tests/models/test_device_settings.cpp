/*
 * Tests the device-settings models: the three ToggleState values and the two records
 * UserDeviceSettings and GlobalDeviceSettings. Each `_data` slot fills a table of rows, and QtTest
 * runs the slot of the same name once per row, reading the columns back with QFETCH. The tests pin
 * down several behaviours: the defaults used when a key is absent or null, the exact error text
 * for unknown names and wrong JSON types, the key order toJson writes, the toString form, how
 * copyWith keeps fields that are not listed, and that equality and qHash take account of every
 * field.
 */
#include "models/device_settings.h"
#include "models/toggle_state.h"
#include "record_checks.h"
#include "utils/exceptions.h"

#include <QTest>

using namespace vandrel;
using vandrel::test::json;
using vandrel::test::thrownMessage;

// Registers ToggleState with Qt's meta-type system, so QTest::addColumn<ToggleState> and QFETCH
// can store the enum in a row; without it those templates do not compile.
Q_DECLARE_METATYPE(ToggleState)

class DeviceSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs one value with two strings: its text form, which carries the "ToggleState."
    // prefix, and its bare name, which is the form JSON uses.
    void toggleStateNames_data()
    {
        QTest::addColumn<ToggleState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("on") << ToggleState::on << "ToggleState.on"
                            << "on";
        QTest::newRow("off") << ToggleState::off << "ToggleState.off"
                             << "off";
        QTest::newRow("inActive") << ToggleState::inActive << "ToggleState.inActive"
                                  << "inActive";
    }
    void toggleStateNames()
    {
        QFETCH(ToggleState, state);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(textOf(state), text);
        QCOMPARE(toggleStateName(state), name);
        // The bare name must read back to the same value, so textOf, toggleStateName and
        // toggleStateFromJson stay consistent for all three values.
        QCOMPARE(toggleStateFromJson(name.toStdString()), state);
    }

    void userSettingsFromJson_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("showToolTips");
        QTest::addColumn<ToggleState>("biometrics");
        // An empty map yields the defaults: showToolTips true and biometrics off.
        QTest::newRow("empty map gives the defaults") << "{}" << true << ToggleState::off;
        // An explicit JSON null is read like an absent key, not as an error.
        QTest::newRow("nulls give the defaults")
            << R"({"showToolTips":null,"biometrics":null})" << true << ToggleState::off;
        QTest::newRow("stored values") << R"({"showToolTips":false,"biometrics":"inActive"})" << false
                                       << ToggleState::inActive;
        // Reading goes by key, so the order of keys in the map does not matter.
        QTest::newRow("keys in another order")
            << R"({"biometrics":"on","showToolTips":true})" << true << ToggleState::on;
    }
    void userSettingsFromJson()
    {
        QFETCH(QString, map);
        QFETCH(bool, showToolTips);
        QFETCH(ToggleState, biometrics);
        const UserDeviceSettings settings = UserDeviceSettings::fromJson(Json::parse(map.toStdString()));
        QCOMPARE(settings.showToolTips(), showToolTips);
        QCOMPARE(settings.biometrics(), biometrics);
    }

    // Names that are not supported throw ArgumentError. The message quotes the value and then
    // lists the names in the order on, off, inActive.
    void anUnknownBiometricsNameFails_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("message");
        QTest::newRow("maybe") << R"({"biometrics":"maybe"})"
                               << "`maybe` is not one of the supported values: on, off, inActive";
        // The match is case-sensitive, so "On" is rejected even though "on" is accepted.
        QTest::newRow("wrong case") << R"({"biometrics":"On"})"
                                    << "`On` is not one of the supported values: on, off, inActive";
        // A number in place of a name gives the same ArgumentError, not a TypeError, and the
        // number is quoted as it appears in the JSON.
        QTest::newRow("not a text") << R"({"biometrics":3})"
                                    << "`3` is not one of the supported values: on, off, inActive";
    }
    void anUnknownBiometricsNameFails()
    {
        QFETCH(QString, map);
        QFETCH(QString, message);
        QCOMPARE(thrownMessage<ArgumentError>([&] { UserDeviceSettings::fromJson(Json::parse(map.toStdString())); }),
                 message);
    }

    void wrongTypesFailWithTypeErrors_data()
    {
        QTest::addColumn<QString>("map");
        // The global column picks which record's fromJson runs, so both records can share one
        // table of type-error cases.
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("message");
        QTest::newRow("showToolTips as a text")
            << R"({"showToolTips":"yes"})" << false
            << R"(UserDeviceSettings: "showToolTips" must be a boolean, but is a text)";
        QTest::newRow("user settings not a map") << "[]" << false << "UserDeviceSettings needs a map, but got a list";
        QTest::newRow("isFirstOpen as a number")
            << R"({"isFirstOpen":1})" << true
            << R"(GlobalDeviceSettings: "isFirstOpen" must be a boolean, but is an integer)";
        QTest::newRow("hideCreateSuccess as a text")
            << R"({"hideCreateSuccess":"no"})" << true
            << R"(GlobalDeviceSettings: "hideCreateSuccess" must be a boolean, but is a text)";
        // The input here is a JSON string that happens to contain braces, not an object, so it is
        // reported as a text.
        QTest::newRow("global settings as a text")
            << R"("{}")" << true << "GlobalDeviceSettings needs a map, but got a text";
    }
    void wrongTypesFailWithTypeErrors()
    {
        QFETCH(QString, map);
        QFETCH(bool, global);
        QFETCH(QString, message);
        const Json value = Json::parse(map.toStdString());
        QCOMPARE(thrownMessage<TypeError>([&] {
                     if (global)
                         GlobalDeviceSettings::fromJson(value);
                     else
                         UserDeviceSettings::fromJson(value);
                 }),
                 message);
    }

    void userSettingsJsonAndText()
    {
        const UserDeviceSettings defaults;
        // A default-built record writes its keys in the order showToolTips, then biometrics. The
        // enum goes into JSON as its bare name, while toString uses the prefixed text form.
        QCOMPARE(jsonText(defaults.toJson()), R"({"showToolTips":true,"biometrics":"off"})");
        QCOMPARE(defaults.toString(), "UserDeviceSettings(showToolTips: true, biometrics: ToggleState.off)");
        const UserDeviceSettings custom({.showToolTips = false, .biometrics = ToggleState::inActive});
        QCOMPARE(jsonText(custom.toJson()), R"({"showToolTips":false,"biometrics":"inActive"})");
        // The record is dumped to text and parsed again, so the round trip goes through real JSON
        // rather than the in-memory value.
        QCOMPARE(UserDeviceSettings::fromJson(Json::parse(custom.toJson().dump())), custom);
    }

    void globalSettingsJsonAndText()
    {
        // Reading an empty map must give a record equal to the default-constructed one.
        const GlobalDeviceSettings defaults = GlobalDeviceSettings::fromJson(json("{}"));
        QCOMPARE(defaults, GlobalDeviceSettings());
        QVERIFY(defaults.isFirstOpen());
        QVERIFY(!defaults.hideCreateSuccess());
        QCOMPARE(jsonText(defaults.toJson()), R"({"isFirstOpen":true,"hideCreateSuccess":false})");
        QCOMPARE(defaults.toString(), "GlobalDeviceSettings(isFirstOpen: true, hideCreateSuccess: false)");
        const GlobalDeviceSettings custom({.isFirstOpen = false, .hideCreateSuccess = true});
        QCOMPARE(GlobalDeviceSettings::fromJson(Json::parse(custom.toJson().dump())), custom);
        // Keys that are explicitly null also fall back to the defaults, as in the user-settings
        // table.
        QCOMPARE(GlobalDeviceSettings::fromJson(json(R"({"isFirstOpen":null,"hideCreateSuccess":null})")), defaults);
    }

    void copyWithReplacesOnlyTheListedField()
    {
        const UserDeviceSettings quiet({.showToolTips = false, .biometrics = ToggleState::off});
        // Fields left out of the copyWith argument keep their current value. Here showToolTips
        // stays false and only biometrics changes.
        const UserDeviceSettings on = quiet.copyWith({.biometrics = ToggleState::on});
        QCOMPARE(on, UserDeviceSettings({.showToolTips = false, .biometrics = ToggleState::on}));
        // An empty argument must give back an equal record.
        QCOMPARE(quiet.copyWith({}), quiet);

        const GlobalDeviceSettings seen({.isFirstOpen = false, .hideCreateSuccess = false});
        QCOMPARE(seen.copyWith({.hideCreateSuccess = true}),
                 GlobalDeviceSettings({.isFirstOpen = false, .hideCreateSuccess = true}));
        QCOMPARE(seen.copyWith({}), seen);
    }

    void equalityAndHashFollowEveryField()
    {
        const UserDeviceSettings a({.showToolTips = true, .biometrics = ToggleState::on});
        QCOMPARE(a, UserDeviceSettings({.showToolTips = true, .biometrics = ToggleState::on}));
        QCOMPARE(qHash(a), qHash(UserDeviceSettings({.showToolTips = true, .biometrics = ToggleState::on})));
        QVERIFY(!(a == UserDeviceSettings({.showToolTips = false, .biometrics = ToggleState::on})));
        QVERIFY(!(a == UserDeviceSettings({.showToolTips = true, .biometrics = ToggleState::inActive})));
        // Records that differ only in biometrics must also hash differently, not just compare
        // unequal.
        QVERIFY(qHash(a) != qHash(UserDeviceSettings({.showToolTips = true, .biometrics = ToggleState::inActive})));

        const GlobalDeviceSettings first({.isFirstOpen = true, .hideCreateSuccess = false});
        // The two fields hold the same pair of values in swapped places. A hash that did not tell
        // the fields apart would give both records the same value, and this check would fail.
        const GlobalDeviceSettings swapped({.isFirstOpen = false, .hideCreateSuccess = true});
        QVERIFY(!(first == swapped));
        QVERIFY(qHash(first) != qHash(swapped));
    }
};

// QTEST_GUILESS_MAIN builds main() on QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(DeviceSettingsTest)
#include "test_device_settings.moc"
