/*
 * Drives the settings profile page against a local test backend, one fresh account and page per
 * test, working only through widgets found by object name. open() clears the backend, builds a
 * fixture on the shared session, creates an account, puts it in the auth state and then adds the
 * page, so the page is built with the account already signed in. Profile keeps the account as
 * created, so tests can compare it with record(), which is what the client holds after a change.
 * Tests hold, release or refuse the next request to one path to see loading and late or failed
 * answers, and move the fixture's clock to drive timed closes.
 */
#include "platform/ui/theme.h"
#include "support/log_capture.h"
#include "support/screen_fixture.h"

#include "state/biometric_providers.h"
#include "state/user_device_settings_provider.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/settings/icon_row.h"
#include "views/screens/settings/edit_user_settings_sheet.h"
#include "views/screens/settings/settings_profile_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {

// The password typed where a change should go through; the refused case types a different string
// and expects the backend's "Incorrect password".
const QString kPassword = QStringLiteral("Password1!");
// Request paths, used both to count what the page sent and to hold or refuse the next call to one
// of them.
const QString kEmailPath = QStringLiteral("/user/edit/email");
const QString kPhonePath = QStringLiteral("/user/edit/phone");
const QString kSettingsPath = QStringLiteral("/user/settings");

// One opened page and its fixture. Every pointer is set by open() and is null in a default-built
// Profile.
struct Profile {
    // Held through a pointer, so a Profile can be returned from open() without moving the fixture
    // itself.
    std::unique_ptr<ScreenFixture> f;
    // The account as created, plus any twoFactor override. It is the baseline for checking that a
    // refused change left the record alone.
    UnlockedUserAuth user = UnlockedUserAuth({});
    RecordingNavigator* navigator = nullptr;
    SettingsProfilePage* page = nullptr;

    // Gives the fixture for its clock, host and window, used as (*p).
    ScreenFixture& operator*() { return *f; }
    // findChild searches the whole window tree, so it reaches the page and any sheet or dialog
    // opened over it. It returns nullptr when no widget has the key.
    QWidget* byKey(const QString& key) const { return f->window->findChild<QWidget*>(key); }
    QLineEdit* field(const QString& key) const { return f->window->findChild<QLineEdit*>(key); }
    // Null once the sheet has closed, which the tests use to see it gone.
    EditUserSettingsSheet* sheet() const { return f->window->findChild<EditUserSettingsSheet*>(); }
    // The client's current auth state as an unlocked account, read fresh on each call.
    UnlockedUserAuth record() const { return f->auth().asUnlockedUserAuth(); }
    // The cast is unchecked: the key must name a SettingsRowItem.
    QString rowText(const QString& key) const { return static_cast<SettingsRowItem*>(byKey(key))->title(); }
    ToggleSwitch* twoFactorSwitch() const { return static_cast<ToggleSwitch*>(byKey("TwoFactorToggleKey")); }
    ToggleSwitch* biometricsSwitch() const { return static_cast<ToggleSwitch*>(byKey("ProfileBiometricsToggleKey")); }

    // Settles after the click, so the sheet's fields exist before they are looked up.
    void openSheet(const QString& rowKey)
    {
        QTest::mouseClick(byKey(rowKey), Qt::LeftButton);
        settle();
    }
    // keyClicks sends the keys straight to the field whether or not it has focus, and adds them to
    // any text already there.
    void type(const QString& key, const QString& text) { QTest::keyClicks(field(key), text); }
    // Does not settle: callers settle or wait with QTRY before checking the result.
    void submit() { QTest::mouseClick(byKey("SettingsSubmitKey"), Qt::LeftButton); }
    // Returns the visible result text, checking success before failure, or an empty string while
    // the form is still shown.
    QString shownAnswer() const
    {
        for (const QString& key :
             {QStringLiteral("EditSettingsSuccessText"), QStringLiteral("EditSettingsFailureText")})
            if (auto* label = f->window->findChild<QLabel*>(key); label && label->isVisible()) return label->text();
        return {};
    }
};

} // namespace

class SettingsProfilePageTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    TestBackend& backend() { return session_.backend; }

    // twoFactor, when given, replaces the account's value before it goes into the auth state.
    Profile open(std::vector<Override> overrides = {}, std::optional<qint64> twoFactor = std::nullopt)
    {
        // Cleared first, so requests from an earlier test never show up in requestsTo().
        session_.clearBackend();
        Profile p;
        p.f = std::make_unique<ScreenFixture>(ScreenOptions{.overrides = std::move(overrides), .session = &session_});
        p.user = createAccount(backend());
        // Only the client's copy takes this value. The backend account keeps what createAccount
        // gave it.
        if (twoFactor) p.user = p.user.copyWith({.twoFactor = *twoFactor});
        p.f->auth().setState(User(p.user));
        p.navigator = new RecordingNavigator(p.f->window.get());
        p.page = p.f->add(new SettingsProfilePage(p.f->read()));
        settle();
        return p;
    }

    // Reads the backend's stored account, which may differ from the client's record() after a
    // refusal.
    QString backendEmail(const Profile& p) { return backend().state().account(p.user.username())->email; }

private slots:
    // If the backend fails to start, initTestCase fails and QtTest runs none of the other tests.
    void initTestCase() { QVERIFY(session_.startBackend()); }

    void theRowsShowTheContactDataAndTheWayToThePhrase()
    {
        Profile p = open();
        QCOMPARE(p.rowText("PhoneNumberKey"), p.user.phone());
        QCOMPARE(p.rowText("EmailKey"), p.user.email());
        QTest::mouseClick(p.byKey("showMnemonicKey"), Qt::LeftButton);
        // The phrase row only navigates: the recording navigator gets "/key" and nothing else.
        QCOMPARE(p.navigator->visited, QStringList{"/key"});
        QTest::mouseClick(p.byKey("ProfileBackKey"), Qt::LeftButton);
        QCOMPARE(p.navigator->backs, 1);
    }

    // Each row gives the sheet to open, the text typed in the value and password fields, and the
    // error expected under each field. An empty string means no error. "phone too short" leaves
    // both fields wrong to see both messages at once.
    void submitValidatesBeforeSendingAnything_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("valueError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("e-mail left empty") << "EmailKey"
                                           << ""
                                           << "x"
                                           << "Enter new email"
                                           << "";
        QTest::newRow("password left empty") << "EmailKey"
                                             << "new@example.org"
                                             << ""
                                             << ""
                                             << "Please enter password";
        QTest::newRow("phone left empty") << "PhoneNumberKey"
                                          << ""
                                          << "x"
                                          << "Please enter a valid phone number"
                                          << "";
        QTest::newRow("phone too short") << "PhoneNumberKey"
                                         << "20155"
                                         << ""
                                         << "Please enter a valid phone number"
                                         << "Please enter password";
    }
    void submitValidatesBeforeSendingAnything()
    {
        QFETCH(QString, row);
        QFETCH(QString, value);
        QFETCH(QString, password);
        QFETCH(QString, valueError);
        QFETCH(QString, passwordError);
        Profile p = open();
        p.openSheet(row);
        // The e-mail sheet's value field is EditSettingTextKey and the phone sheet's is
        // EditPhoneTextKey. The password key is the same in both.
        const QString valueKey = row == u"EmailKey" ? "EditSettingTextKey" : "EditPhoneTextKey";
        // The e-mail field starts empty, with the current address as its hint.
        if (row == u"EmailKey") QCOMPARE(p.field(valueKey)->placeholderText(), p.user.email());
        p.type(valueKey, value);
        p.type("EditSettingPasswordKey", password);
        p.submit();
        settle();
        // Finds the InputField whose line edit is the field with this key and returns its error,
        // or empty when it has none. A missing field gives "no such field", so it fails the
        // comparison instead of passing as "no error".
        auto errorOf = [&](const QString& key) {
            for (InputField* input : p.sheet()->findChildren<InputField*>())
                if (input->lineEdit() == p.field(key)) return input->errorText().value_or(QString());
            return QStringLiteral("no such field");
        };
        QCOMPARE(errorOf(valueKey), valueError);
        QCOMPARE(errorOf("EditSettingPasswordKey"), passwordError);
        // The messages have lines of their own: none lies over a field, its underline or a button.
        QWidget* sheet = p.sheet();
        // Waits until the sheet has taken its size hint, so positions are checked after the new
        // error lines have made it taller.
        QTRY_COMPARE(sheet->size(), sheet->sizeHint()); // grown to its place
        // Collects visible line edits, buttons and any widget named "...Error": the things that
        // must not overlap.
        QList<QWidget*> parts;
        for (QWidget* w : sheet->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                   w->objectName().endsWith(QStringLiteral("Error"))))
                parts << w;
        // Keeps the overlap check from passing on an empty or near-empty set.
        QVERIFY(parts.size() >= 4);
        for (QWidget* a : parts) {
            // Rectangle of the widget in sheet coordinates, so widgets under different parents can
            // be compared.
            const QRect inSheet(a->mapTo(sheet, QPoint()), a->size());
            QVERIFY2(sheet->rect().contains(inSheet), qPrintable(a->objectName()));
            // A field's underline is drawn 6 pixels under its text: keep that clear too.
            const QRect taken = qobject_cast<QLineEdit*>(a) ? inSheet.adjusted(0, 0, 0, 7) : inSheet;
            for (QWidget* b : parts)
                if (a != b && !a->isAncestorOf(b) && !b->isAncestorOf(a))
                    QVERIFY2(!taken.intersects(QRect(b->mapTo(sheet, QPoint()), b->size())),
                             qPrintable(a->objectName() + QStringLiteral(" over ") + b->objectName()));
        }
        // valueOrNull is non-null only in the data state. A value of false there means no answer
        // has been shown.
        const bool* status = p.sheet()->status().valueOrNull();
        QVERIFY(status && !*status); // still the form
        // Validation stopped the submit: neither change path got a request.
        QVERIFY(backend().requestsTo(kEmailPath).isEmpty() && backend().requestsTo(kPhonePath).isEmpty());
    }

    // The sheet fades in over the page; then its two pills show in their colours, where Qt
    // paints nothing for a control whose effect lies inside another.
    void theSheetsButtonsAreDrawn_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("e-mail") << "EmailKey";
        QTest::newRow("phone") << "PhoneNumberKey";
    }
    void theSheetsButtonsAreDrawn()
    {
        QFETCH(QString, row);
        Profile p = open();
        LogCapture log;
        p.openSheet(row);
        // Samples the window at half the pill's height right of its left edge, at mid height. For
        // a pill 40 high starting at x 10, that is x 30, the centre of the rounded end. The point
        // is scaled by the device pixel ratio because grab() returns device pixels.
        const auto fillOf = [&p](const QString& key) {
            auto* pill = static_cast<PillButton*>(p.byKey(key));
            const QRect area = pill->pillRect();
            // Left of the label, inside the pill's rounded end.
            const QPoint at =
                pill->mapTo(p.f->window.get(), QPoint(area.left() + area.height() / 2, area.center().y()));
            return p.f->window->grab().toImage().pixelColor(at * p.f->window->devicePixelRatioF());
        };
        // Colours count as equal when each channel differs by less than 6, which allows for
        // blending at the sample point.
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 6 && qAbs(a.green() - b.green()) < 6 && qAbs(a.blue() - b.blue()) < 6;
        };
        // QTRY waits out the fade: the accent only matches once the sheet is fully shown.
        QTRY_VERIFY(near(fillOf("SettingsSubmitKey"), theme::color(kSeafoamAccentColor)));
        QVERIFY(near(fillOf("SettingsBackKey"), theme::color(kDarkBlackberryBackgroundColor)));
        // Qt logs a "QPainter::begin" warning when a paint cannot start, so its absence shows the
        // pills painted without that failure.
        QVERIFY(!log.contains(QStringLiteral("QPainter::begin")));
    }

    // Enter in the new value moves on to the password, over the phone's country selector.
    void enterInTheValueMovesToThePassword_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("valueKey");
        QTest::newRow("e-mail") << "EmailKey"
                                << "EditSettingTextKey";
        QTest::newRow("phone") << "PhoneNumberKey"
                               << "EditPhoneTextKey";
    }
    void enterInTheValueMovesToThePassword()
    {
        QFETCH(QString, row);
        QFETCH(QString, valueKey);
        Profile p = open();
        p.openSheet(row);
        p.field(valueKey)->setFocus();
        // The same digits are typed in both rows. Only the focus move matters here, not whether
        // the value is valid.
        p.type(valueKey, "2015550199");
        QTest::keyClick(p.field(valueKey), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.field("EditSettingPasswordKey"));
        // A non-null pointer means the status is neither loading nor error.
        QVERIFY(p.sheet()->status().valueOrNull()); // still the form: nothing sent
        QVERIFY(backend().requestsTo(kEmailPath).isEmpty() && backend().requestsTo(kPhonePath).isEmpty());
    }

    void anEmailChangeReachesTheBackendAndTheRow()
    {
        Profile p = open();
        p.openSheet("EmailKey");
        // The request is held, so the loading state can be seen before any answer.
        backend().holdNext(kEmailPath);
        p.type("EditSettingTextKey", "fresh@example.org");
        p.type("EditSettingPasswordKey", kPassword);
        QTest::keyClick(p.field("EditSettingPasswordKey"), Qt::Key_Return); // the field's "go"
        // Loading is set as soon as Return is pressed, before the backend has the request.
        QVERIFY(p.sheet()->status().isLoading());
        QVERIFY(p.byKey("EditSettingsLoading")->isVisible());
        // Waits until the request reaches the backend before releasing it.
        QTRY_COMPARE(backend().heldCount(), 1);
        backend().releaseHeld();

        QTRY_COMPARE(p.shownAnswer(), QStringLiteral("Please check your email for a verification link"));
        QCOMPARE(backendEmail(p), QStringLiteral("fresh@example.org"));
        // The body carries the new address as "new_email" together with the typed password.
        QCOMPARE(jsonText(backend().requestsTo(kEmailPath).first().json()),
                 jsonText(Json{{"new_email", "fresh@example.org"}, {"password", kPassword.toStdString()}}));
        QCOMPARE(p.record().email(), QStringLiteral("fresh@example.org"));
        QTRY_COMPARE(p.rowText("EmailKey"), QStringLiteral("fresh@example.org"));

        // Shown for a second, then the sheet closes itself, and only itself.
        (*p).clock.advance(999ms);
        settle();
        QVERIFY(p.sheet());
        (*p).clock.advance(1ms);
        QTRY_VERIFY(!p.sheet());
        // The timed close pops only the sheet. The page's own navigator sees no back.
        QCOMPARE(p.navigator->backs, 0);
    }

    void aPhoneChangeSendsTheWholeNumber()
    {
        Profile p = open();
        p.openSheet("PhoneNumberKey");
        p.type("EditPhoneTextKey", "2015550199");
        p.type("EditSettingPasswordKey", kPassword);
        p.submit();
        QTRY_COMPARE(p.shownAnswer(), QStringLiteral("Please check your phone number for a verification link"));
        // Digits typed as 2015550199 reach the backend and the record as +12015550199.
        QCOMPARE(backend().state().account(p.user.username())->phone, QStringLiteral("+12015550199"));
        QCOMPARE(p.record().phone(), QStringLiteral("+12015550199"));
        QTRY_COMPARE(p.rowText("PhoneNumberKey"), QStringLiteral("+12015550199"));
    }

    void aRefusedChangeShowsTheFailureAndKeepsTheRecord()
    {
        Profile p = open();
        p.openSheet("EmailKey");
        p.type("EditSettingTextKey", "fresh@example.org");
        p.type("EditSettingPasswordKey", "wrong password");
        p.submit();
        QTRY_COMPARE(p.shownAnswer(), QStringLiteral("Error updating email"));
        // The sheet's status is now an error, not data or loading.
        QVERIFY(p.sheet()->status().errorOrNull());
        // With what the backend said under it.
        QCOMPARE(static_cast<QLabel*>(p.byKey("EditSettingsFailureDetail"))->text(),
                 QStringLiteral("Incorrect password"));
        // Both the client record and the backend keep the old address after the refusal.
        QCOMPARE(p.record().email(), p.user.email());
        QCOMPARE(backendEmail(p), p.user.email());
        (*p).clock.advance(1s);
        QTRY_VERIFY(!p.sheet());
    }

    // BACK closes the sheet at once; the answer that comes later updates the account but touches
    // neither the gone sheet nor whatever is open by then.
    void aLateAnswerAfterBackClosesNothingElse()
    {
        Profile p = open();
        p.openSheet("EmailKey");
        backend().holdNext(kEmailPath);
        p.type("EditSettingTextKey", "late@example.org");
        p.type("EditSettingPasswordKey", kPassword);
        p.submit();
        QTRY_COMPARE(backend().heldCount(), 1);
        // BACK is pressed while the request is held, so the answer comes after the sheet is gone.
        QTest::mouseClick(p.byKey("SettingsBackKey"), Qt::LeftButton);
        QTRY_VERIFY(!p.sheet());
        // A different overlay is opened before the answer, to see whether the late answer closes
        // it.
        showAlertDialog(p.page, {.body = QStringLiteral("Another dialog"), .key = QStringLiteral("Other")});
        backend().releaseHeld();
        // The late answer still updates the client's account.
        QTRY_COMPARE(p.record().email(), QStringLiteral("late@example.org"));
        (*p).clock.advance(2s);
        settle();
        // Only the other dialog is left in the host, and it is on top.
        QCOMPARE((*p).host->routes().size(), 1);
        QCOMPARE((*p).host->top()->content()->objectName(), QStringLiteral("Other"));
        QCOMPARE(p.navigator->backs, 0);
    }

    void tapsOnTheBarrierNeverCloseTheSheetButEscapeDoes()
    {
        Profile p = open();
        p.openSheet("EmailKey");
        OverlayRoute* route = (*p).host->top();
        // Clicks the route at (5, 5), near its corner, on the barrier and not on the sheet.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        QVERIFY(route->isOpen());
        // Escape sent to the sheet's field closes it, unlike the barrier tap.
        QTest::keyClick(p.field("EditSettingTextKey"), Qt::Key_Escape);
        QTRY_VERIFY(!p.sheet());
    }

    // A stored 0 shows the switch off and a tap sends 1. A stored 1 or 2 shows it on and a tap
    // sends 0, so any non-zero value counts as on.
    void theTwoFactorSwitchSendsTheOtherValue_data()
    {
        QTest::addColumn<qint64>("twoFactor");
        QTest::addColumn<ToggleState>("shown");
        QTest::addColumn<int>("sent");
        QTest::addColumn<ToggleState>("after");
        QTest::newRow("0: on") << qint64(0) << ToggleState::off << 1 << ToggleState::on;
        QTest::newRow("1: off") << qint64(1) << ToggleState::on << 0 << ToggleState::off;
        QTest::newRow("2: off") << qint64(2) << ToggleState::on << 0 << ToggleState::off;
    }
    void theTwoFactorSwitchSendsTheOtherValue()
    {
        QFETCH(qint64, twoFactor);
        QFETCH(ToggleState, shown);
        QFETCH(int, sent);
        QFETCH(ToggleState, after);
        Profile p = open({}, twoFactor);
        QCOMPARE(p.twoFactorSwitch()->state(), shown);
        QTest::mouseClick(p.twoFactorSwitch(), Qt::LeftButton);
        // QTRY, because the switch only flips once the backend has answered.
        QTRY_COMPARE(p.twoFactorSwitch()->state(), after);
        QCOMPARE(backend().requestsTo(kSettingsPath).size(), 1);
        QCOMPARE(jsonText(backend().requestsTo(kSettingsPath).first().json()), jsonText(Json{{"twoFactor", sent}}));
        // The sent value reaches both the client record and the backend account.
        QCOMPARE(p.record().twoFactor(), qint64(sent));
        QCOMPARE(backend().state().account(p.user.username())->twoFactor, sent);
    }

    // A refused change leaves the switch and the account as they were, and says why.
    void aRefusedTwoFactorChangeLeavesTheSwitchAndTheRecord()
    {
        Profile p = open();
        // Only the next settings request is refused, with a 500 status and this message.
        backend().answerNext(kSettingsPath, BackendAnswer::refusal(500, QStringLiteral("Settings are read-only")));
        QTest::mouseClick(p.twoFactorSwitch(), Qt::LeftButton);
        // Waits for the pending flag to clear, so the checks below run after the refusal has been
        // handled.
        QTRY_VERIFY(!p.page->findChild<SettingsToggleList*>()->isTwoFactorPending());
        QCOMPARE(p.twoFactorSwitch()->state(), ToggleState::off);
        // The whole record is unchanged, not just twoFactor.
        QCOMPARE(p.record(), p.user);
        QVERIFY((*p).host->top());
        // The refusal's message is the alert's body text.
        QCOMPARE((*p).window->findChild<QLabel*>("AlertBody")->text(), QStringLiteral("Settings are read-only"));
    }

    // Two quick taps send one change: the second comes while the first is unanswered.
    void aTapWhileAChangeIsWaitingIsIgnored()
    {
        Profile p = open();
        backend().holdNext(kSettingsPath);
        QTest::mouseClick(p.twoFactorSwitch(), Qt::LeftButton);
        // The second tap comes while the first request is still held.
        QTest::mouseClick(p.twoFactorSwitch(), Qt::LeftButton);
        QTRY_COMPARE(backend().heldCount(), 1);
        backend().releaseHeld();
        // Released, the single request turns the switch on, and exactly one request was sent.
        QTRY_COMPARE(p.twoFactorSwitch()->state(), ToggleState::on);
        QCOMPARE(backend().requestsTo(kSettingsPath).size(), 1);
        QCOMPARE(p.record().twoFactor(), qint64(1));
        // Answered, the next tap goes through.
        QTest::mouseClick(p.twoFactorSwitch(), Qt::LeftButton);
        QTRY_COMPARE(p.twoFactorSwitch()->state(), ToggleState::off);
        QCOMPARE(p.record().twoFactor(), qint64(0));
    }

    // offered is what canUseBiometricsProvider answers. stored is the setting saved before the
    // page reads it, or none when nothing is loaded. after is the value expected to be saved once
    // the switch is tapped.
    void theBiometricsRow_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<std::optional<ToggleState>>("stored");
        QTest::addColumn<ToggleState>("after");
        using S = std::optional<ToggleState>;
        QTest::newRow("not offered") << false << S(ToggleState::on) << ToggleState::on;
        QTest::newRow("on: off") << true << S(ToggleState::on) << ToggleState::off;
        QTest::newRow("off: on, no check") << true << S(ToggleState::off) << ToggleState::on;
        QTest::newRow("not loaded: on") << true << S() << ToggleState::on;
    }
    void theBiometricsRow()
    {
        QFETCH(bool, offered);
        QFETCH(std::optional<ToggleState>, stored);
        QFETCH(ToggleState, after);
        // Both providers are replaced: one answers offered, the other gives a local authentication
        // fake whose authenticate fails.
        Profile p =
            open({canUseBiometricsProvider.overrideWith([offered](Reader) -> QCoro::Task<bool> { co_return offered; }),
                  localAuthProvider.overrideWith([](Reader) {
                      auto fake = std::make_unique<FakeLocalAuthentication>();
                      fake->failAuthenticate = true; // asking at all would be wrong here
                      return fake;
                  })});
        HiveService& hive = (*p).read()(hiveServiceProvider);
        const QString name = p.user.username();
        // When a value is given, it is saved to the hive and the device-settings listener is
        // awaited, so the page can show it. The "not loaded" row skips both.
        if (stored) {
            awaitTask(hive.toggleBiometrics(*stored, name));
            awaitTask(listenToUserDeviceSettings((*p).read(), name));
        }
        settle();
        // Where biometrics are not offered, the switch is hidden and nothing else is checked.
        QCOMPARE(p.biometricsSwitch()->isVisible(), offered);
        if (!offered) return;
        // With nothing loaded, the switch shows off.
        QCOMPARE(p.biometricsSwitch()->state(), stored.value_or(ToggleState::off));
        QTest::mouseClick(p.biometricsSwitch(), Qt::LeftButton);
        // Each QTRY attempt reads the hive again, until the saved value equals after.
        QTRY_COMPARE(awaitTask(hive.readUserDeviceSettings(name)).biometrics(), after);
        // The switch state is compared only in rows where a setting was loaded first.
        if (stored) QTRY_COMPARE(p.biometricsSwitch()->state(), after);
    }
};

// QTEST_MAIN builds main() for this class. The .moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_MAIN(SettingsProfilePageTest)
#include "test_settings_profile_page.moc"
