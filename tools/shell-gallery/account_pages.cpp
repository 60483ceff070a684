// The account screens: landing, login (empty, with its messages, dimmed), the phrase grid
// filled, both registration steps with their messages, an SMS page, the lock screen with two
// saved users (closed, its list open, busy while an unlock waits on the backend), the password
// reset page and the phrase dialog.

#include "gallery_page.h"

#include "platform/alert_answers.h"
#include "platform/store/hive_package.h"
#include "platform/ui/router.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/http_service.h"
#include "state/mnemonic_list.h"
#include "views/screens/authentication/enter_mnemonic_page.h"
#include "views/screens/authentication/mnemonic_alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace vandrel::gallery {
namespace {

// Twelve words split on spaces: they fill the phrase grid, are encrypted under the password pw for
// each saved user, and are shown in the recovery phrase dialog.
const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

// A backend that never answers, so a step stays under way while the screenshot is taken.
class SilentReply : public QNetworkReply {
public:
    // Opened read-only so it counts as a live reply; nothing here ever emits finished, so whatever
    // waits on it keeps waiting until the shot is taken.
    explicit SilentReply(QObject* parent) : QNetworkReply(parent) { open(QIODevice::ReadOnly); }
    // An abort neither ends the reply nor signals anything, so cancelling leaves the step under
    // way too.
    void abort() override {}

protected:
    // Every read reports no data.
    qint64 readData(char*, qint64) override { return -1; }
};
class SilentNetwork : public QNetworkAccessManager {
protected:
    // Each request of any operation gets a fresh silent reply, parented to the manager so the
    // manager owns it.
    QNetworkReply* createRequest(Operation, const QNetworkRequest&, QIODevice*) override
    {
        return new SilentReply(this);
    }
};

// Entries for a page's container that make the HTTP client provider build the silent manager
// instead of a real one; only the busy page uses them.
std::vector<Override> silentBackend()
{
    std::vector<Override> overrides;
    overrides.push_back(httpClientProvider.overrideWith([](Reader) { return std::make_unique<SilentNetwork>(); }));
    return overrides;
}

// Looks up a widget among the window's descendants by object name. Callers use the result without
// a check, so each key must name a widget present on the page.
QWidget* find(GalleryContext& g, const QString& key)
{
    return g.window.findChild<QWidget*>(key);
}

// Types as a user does, so the screens hear every edit.
void type(GalleryContext& g, const QString& key, const QString& text)
{
    // The field takes focus first so the key events reach it as they would while a user types into
    // it.
    QWidget* field = find(g, key);
    field->setFocus();
    for (const QChar c : text) {
        // A press with no key code carries only the text, one event per character and no release,
        // which is enough for a text field to insert it and report the edit.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

void tap(GalleryContext& g, const QString& key)
{
    QWidget* target = find(g, key);
    // Buttons are clicked directly, so the click emits the button's signals without needing its
    // geometry.
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->click();
        return;
    }
    // For any other widget a left press lands at its centre: a 200x40 widget is pressed at (100,
    // 20), with the matching screen point from mapToGlobal.
    const QPointF centre = QRectF(target->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // Focus with the mouse reason gives the same focus-driven look a real tap would.
    target->setFocus(Qt::MouseFocusReason);
}

// The package is initialised on the gallery's store folder before any write, and the users are
// written one after another, each awaited before the next.
QCoro::Task<> saveUsers(GalleryContext& g, const QStringList& names)
{
    g.read(hivePackageProvider).init(g.store);
    for (const QString& name : names)
        co_await g.read(hiveServiceProvider)
            .writeUsernameAndEncryptedMnemonic(name, MnemonicService::encryptMnemonic(kPhrase, QStringLiteral("pw")));
}

// The application started on url; the answers are for the alerts the page then opens.
QCoro::Task<Router*> startAt(GalleryContext& g, const QString& url)
{
    AppRoot* root = co_await g.start();
    Router* router = root->router()->router();
    router->go(url);
    co_return router;
}

// Builds a page that, in order, saves the users, starts the application at url and then runs then.
// Users go first so the screen finds them when it opens. An empty overrides function adds no
// entries.
GalleryPage at(const QString& name, const QString& description, const QString& url,
               std::function<void(GalleryContext&)> then = {}, QStringList savedUsers = {},
               std::function<std::vector<Override>()> overrides = {})
{
    return {name, description,
            [url, then, savedUsers](GalleryContext& g) -> QCoro::Task<> {
                if (!savedUsers.isEmpty()) co_await saveUsers(g, savedUsers);
                co_await startAt(g, url);
                // The 400 ms wait lets the routed screen build its widgets before then looks them
                // up. The context is captured by reference, and the timer is tied to the window,
                // so it is dropped if the window goes first.
                if (then) QTimer::singleShot(400, &g.window, [then, &g] { then(g); });
            },
            overrides};
}

const QStringList kTwoUsers{QStringLiteral("alice"), QStringLiteral("bob")};

const GalleryPages pages{{
    at("landing", "the welcome screen", QStringLiteral("/landing")),
    at("login", "the login form, empty", QStringLiteral("/login")),
    at("login-messages", "the login form after an empty submit", QStringLiteral("/login"),
       [](GalleryContext& g) {
           // The next alert gets the dismiss answer, so the form's own messages show; login-alert
           // sets no answer and its alert stays open.
           g.read(alertAnswersProvider).setNextAnswer(AlertAnswer::dismiss);
           type(g, QStringLiteral("LoginUserKey"), QStringLiteral("alice"));
           tap(g, QStringLiteral("LoginButtonKey"));
       }),
    at("login-alert", "the login form's alert", QStringLiteral("/login"),
       [](GalleryContext& g) { tap(g, QStringLiteral("LoginButtonKey")); }),
    at("login-dimmed", "the login form while a field is in use", QStringLiteral("/login"),
       [](GalleryContext& g) {
           // Tapping before typing leaves the field with mouse focus, the state this page shows.
           tap(g, QStringLiteral("LoginUserKey"));
           type(g, QStringLiteral("LoginUserKey"), QStringLiteral("alice@example.org"));
       }),
    at("phrase", "the phrase grid filled", QStringLiteral("/enter_mnemonic"),
       [](GalleryContext& g) { g.read(mnemonicList).set(kPhrase.split(u' ')); }),
    at("register", "the registration's first step", QStringLiteral("/register")),
    at("register-messages", "the first step after a wrong address", QStringLiteral("/register"),
       [](GalleryContext& g) {
           type(g, QStringLiteral("SignUpEmailKey"), QStringLiteral("alice@example"));
           tap(g, QStringLiteral("SignUpNextButton"));
       }),
    at("register2-messages", "the second step with a mismatched confirmation", QStringLiteral("/register/register2"),
       [](GalleryContext& g) {
           type(g, QStringLiteral("SignUpUsernameKey"), QStringLiteral("alice"));
           type(g, QStringLiteral("SignUpPasswordKey"), QStringLiteral("Vault#2026"));
           // Differs from the password only in its last character, so the confirmation does not
           // match.
           type(g, QStringLiteral("ConfirmPasswordKey"), QStringLiteral("Vault#2025"));
           tap(g, QStringLiteral("SignUpFinalButtonKey"));
       }),
    at("sms", "the registration's SMS code", QStringLiteral("/register/sms_verify")),
    at("sms-login", "the login's SMS code, field in use", QStringLiteral("/login/sms_verify"),
       [](GalleryContext& g) { tap(g, QStringLiteral("VerifyCodedKey")); }),
    at("lock-two", "the lock screen with two saved users", QStringLiteral("/lock_screen"), {}, kTwoUsers),
    at(
        "lock-list", "the lock screen's account list open", QStringLiteral("/lock_screen"),
        [](GalleryContext& g) { tap(g, QStringLiteral("LockScreenUserMenu")); }, kTwoUsers),
    at(
        "busy", "the lock screen while an unlock waits on the backend", QStringLiteral("/lock_screen"),
        [](GalleryContext& g) {
            // pw is the password saveUsers encrypted the phrase with; with the silent backend the
            // unlock request never returns, so the lock screen stays busy.
            type(g, QStringLiteral("ViewMneumonicEnterPasswordKey"), QStringLiteral("pw"));
            tap(g, QStringLiteral("LockScreenSubmitButton"));
        },
        kTwoUsers, silentBackend),
    at("reset", "the password reset page", QStringLiteral("/password_reset")),
    at("forgot-phrase", "the phrase reset page", QStringLiteral("/forgot_mnemonic")),
    at("phrase-alert", "the recovery phrase dialog", QStringLiteral("/forgot_mnemonic"),
       [](GalleryContext& g) { showMnemonicAlert(&g.window, kPhrase, QStringLiteral("MnemonicAlertDialog")); }),
}};

} // namespace
} // namespace vandrel::gallery
