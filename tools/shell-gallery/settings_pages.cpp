// The settings side: the tour (first and last slide), the onboarding before and after its box is
// ticked, the settings page unlocked and logged out, the profile, the edit sheet in each of its
// four views, the storage and links page, and the update notice over the shell.

#include "gallery_page.h"

#include "platform/ui/router.h"
#include "state/app_version_providers.h"
#include "state/user_auth_notifier.h"
#include "utils/exceptions.h"
#include "views/screens/settings/edit_user_settings_sheet.h"
#include "views/screens/settings/settings_profile_page.h"
#include "views/screens/tour/tour.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace vandrel::gallery {
namespace {

UnlockedUserAuth alice()
{
    return UnlockedUserAuth(
        {.dek = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"),
         .publicKey = QStringLiteral("PublicKeyOfAlice"),
         .username = QStringLiteral("alice"),
         .token = QStringLiteral("token"),
         .email = QStringLiteral("alice@example.org"),
         .phone = QStringLiteral("+12015550123"),
         .twoFactor = 1,
         .totalBytesPinned = 312'456'789});
}

// The application started, the account as given, the router at path; a moment later (once the
// page has come in) then runs on the window. The state and path are kept by value: the start
// waits for the window's first frame, and a caller's temporaries are gone by then.
QCoro::Task<> showAt(GalleryContext& g, User state, QString path, std::function<void(QWidget&)> then = {})
{
    AppRoot* root = co_await g.start();
    g.read(userAuthProvider).setState(state);
    root->router()->router()->go(path);
    if (then) QTimer::singleShot(400, &g.window, [&window = g.window, then] { then(window); });
}

GalleryPage at(const char* name, const char* description, User state, const char* path,
               std::function<void(QWidget&)> then = {})
{
    return {name,
            description,
            [state, path = QString::fromLatin1(path), then](GalleryContext& g) { return showAt(g, state, path, then); },
            {}};
}

// The profile with the e-mail sheet open, in the view given.
GalleryPage editSheet(const char* name, const char* description, std::optional<AsyncValue<bool>> status)
{
    return at(name, description, User(alice()), "/settings_profile", [status](QWidget& window) {
        if (auto* row = window.findChild<QAbstractButton*>(QStringLiteral("EmailKey"))) row->click();
        auto* sheet = window.findChild<EditUserSettingsSheet*>();
        if (!sheet) return;
        if (status)
            sheet->setStatus(*status);
        else
            sheet->findChild<QLineEdit*>(QStringLiteral("EditSettingTextKey"))
                ->setText(QStringLiteral("alice@new.example"));
    });
}

const GalleryPages pages{{
    at("tour", "the tour's first slide", User::loggedOut(), "/tour"),
    at("tour-last", "the tour's last slide", User::loggedOut(), "/tour",
       [](QWidget& window) {
           if (auto* tour = window.findChild<Tour*>()) tour->changePage(2);
       }),
    at("onboarding", "the recovery phrase after registering", User(alice()), "/onboarding"),
    at("onboarding-ticked", "the phrase confirmed as copied", User(alice()), "/onboarding",
       [](QWidget& window) {
           if (auto* box = window.findChild<QCheckBox*>(QStringLiteral("ConfirmMnemonicCopyKey")))
               box->setChecked(true);
       }),
    at("settings", "the settings tab of an unlocked account", User(alice()), "/settings"),
    at("settings-anon", "the settings tab without an account", User::loggedOut(), "/settings"),
    at("profile", "the profile of an unlocked account", User(alice()), "/settings_profile"),
    editSheet("edit-form", "the e-mail sheet, being filled in", std::nullopt),
    editSheet("edit-loading", "the e-mail sheet, waiting for the backend", AsyncValue<bool>::loading()),
    editSheet("edit-success", "the e-mail sheet, changed", AsyncValue<bool>::data(true)),
    editSheet("edit-failure", "the e-mail sheet, refused",
              AsyncValue<bool>::error(std::make_exception_ptr(APIException(QStringLiteral("Incorrect password"))))),
    at("storage", "the storage and links page of an unlocked account", User(alice()), "/settings_billing"),
    {"outdated", "the update notice over the shell",
     [](GalleryContext& g) { return showAt(g, User(alice()), QStringLiteral("/settings")); },
     [] {
         return std::vector<Override>{isAppOutdated.overrideWith([](Reader) -> QCoro::Task<bool> { co_return true; })};
     }},
}};

} // namespace
} // namespace vandrel::gallery
