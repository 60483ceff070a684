// The shell's own pages: home (anonymous use), lock (accounts saved on the device), autolock (an
// unlocked account on home, 900 s in the background, on a clock moved by hand), alert, register
// (the file pipeline's register prompt), running (another copy holds the store).

#include "gallery_page.h"

#include "platform/alert_presenter.h"
#include "platform/app_lifecycle.h"
#include "platform/clock.h"
#include "platform/fire_and_forget.h"
#include "platform/register_prompt.h"
#include "platform/store/hive_package.h"
#include "services/hive_service.h"
#include "services/lock_timer_service.h"
#include "state/user_auth_notifier.h"

#include <QDebug>

namespace vandrel::gallery {
namespace {

// Sets up the store package on g.store, then saves the username alice with a sealed mnemonic
// through the hive service. It must run before g.start() for the start to find the saved account.
QCoro::Task<> saveAlice(GalleryContext& g)
{
    g.read(hivePackageProvider).init(g.store);
    co_await g.read(hiveServiceProvider)
        .writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), QStringLiteral("sealed"));
}

// The clock becomes a FakeClock, which the page moves forward itself, and the lifecycle becomes a
// plain AppLifecycle, to which it sends events. The static_cast in autolock is valid only because
// of this override.
std::vector<Override> movedByHand()
{
    return {clockProvider.overrideWith([](Reader) { return std::make_unique<FakeClock>(); }),
            appLifecycleProvider.overrideWith([](Reader) { return std::make_unique<AppLifecycle>(); })};
}

// Another client holding the store, for "running".
BoxEngine& otherCopy()
{
    // The engine is static, so it lives for the whole process and keeps holding the store after
    // the page's task has finished.
    static BoxEngine engine;
    return engine;
}

const GalleryPages pages{{
    {"home", "anonymous use", [](GalleryContext& g) -> QCoro::Task<> { co_await g.start(); }, {}},
    {"lock",
     "accounts saved on the device",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await saveAlice(g);
         co_await g.start();
     },
     {}},
    {"autolock", "an unlocked account on home, 900 s in the background",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await saveAlice(g);
         AppRoot* root = co_await g.start();
         // As if the lock screen had been passed, then the window left on home.
         g.read(userAuthProvider)
             .setState(UnlockedUserAuth(
                 {.dek = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"),
                  .publicKey = QStringLiteral("PublicKeyOfAlice"),
                  .username = QStringLiteral("alice"),
                  .token = QStringLiteral("token"),
                  .email = QStringLiteral("alice@example.org"),
                  .phone = QStringLiteral("+15550100")}));
         Router& router = *root->router()->router();
         router.go(QStringLiteral("/"));
         // The pause is sent before the clock moves, so the background lock delay is counted from
         // the pause.
         g.read(appLifecycleProvider).notify(AppLifecycleState::paused);
         // The path is captured before the clock is advanced, so the log line shows the route
         // before and after the lock.
         const QString before = router.currentPath();
         // Advancing by exactly kBackgroundLockDelay reaches the lock point on the hand-moved
         // clock.
         static_cast<FakeClock&>(g.read(clockProvider)).advance(kBackgroundLockDelay);
         qInfo().noquote() << "Background lock:" << before << "->" << router.currentPath() << "with"
                           << g.read(userAuthProvider).state().toString();
     },
     movedByHand},
    {"alert",
     "a service's alert",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await g.start();
         g.read(alertPresenterProvider)
             .showAlert(nullptr, QStringLiteral("No Internet"),
                        QStringLiteral("Please check your internet connection and try again."));
     },
     {}},
    {"register-prompt",
     "the file pipeline's register prompt",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await g.start();
         // The prompt's task is fired and forgotten, so the page does not wait for an answer.
         fireAndForget(g.read(registerPromptProvider).show(nullptr, kRegisterPromptPrivateKeyBody));
     },
     {}},
    {"running",
     "another copy holds the store",
     [](GalleryContext& g) -> QCoro::Task<> {
         // The other engine opens the "mnemonic" box on the same store before the application
         // starts, so the start finds the store already held.
         otherCopy().init(g.store);
         co_await otherCopy().openBox(QStringLiteral("mnemonic"));
         co_await g.start();
     },
     {}},
}};

} // namespace
} // namespace vandrel::gallery
