#pragma once

// What the tests of the account screens share: reaching controls by key as a user reaches
// them by sight, typing and clicking, and the alert or path that follows.

#include "support/screen_fixture.h"
#include "utils/crypto.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/account_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

namespace vandrel::test {

// On the screen the router shows on top (a screen still sliding out may carry the same
// keys), else anywhere on the window.
template <typename W = QWidget>
W* byKey(ScreenFixture& f, const QString& key)
{
    QWidget* top = f.shell || f.root ? f.router().topScreen() : nullptr;
    if (W* found = top ? top->findChild<W*>(key) : nullptr) return found;
    return f.window->findChild<W*>(key);
}

inline QLineEdit* fieldOf(ScreenFixture& f, const QString& key)
{
    return byKey<QLineEdit>(f, key);
}

// Clicks into the field, then types as a user does.
inline void typeInto(ScreenFixture& f, const QString& key, const QString& text)
{
    QLineEdit* field = fieldOf(f, key);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, text);
}

inline void clickKey(ScreenFixture& f, const QString& key)
{
    QWidget* target = byKey(f, key);
    QTest::mouseClick(target, Qt::LeftButton);
}

inline QString currentPath(ScreenFixture& f)
{
    return f.router().currentPath();
}

// The account screen the router shows on top.
template <typename S = AccountScreen>
S* shownScreen(ScreenFixture& f)
{
    QWidget* top = f.router().topScreen();
    if (auto* screen = qobject_cast<S*>(top)) return screen;
    return top ? top->findChild<S*>() : nullptr;
}

inline CustomAlertDialog* openAlert(ScreenFixture& f)
{
    const QList<CustomAlertDialog*> alerts = f.window->findChildren<CustomAlertDialog*>();
    for (CustomAlertDialog* alert : alerts)
        if (alert->isVisible()) return alert;
    return nullptr;
}

inline QString alertText(CustomAlertDialog* alert, const char* part)
{
    return alert ? alert->findChild<QLabel*>(QString::fromLatin1(part))->text() : QString();
}

inline QString errorUnder(ScreenFixture& f, const QString& fieldKey)
{
    auto* label = byKey<QLabel>(f, fieldKey + QStringLiteral("Error"));
    return label && label->isVisibleTo(f.window.get()) ? label->toolTip() : QString();
}

// An account of the backend that asks for an SMS code at each login.
inline void createTwoFactorAccount(TestBackend& backend, const QString& name, const QString& phone,
                                   const QString& password, const QString& phrase)
{
    backend.state().createAccount({.username = name,
                                   .email = name + QStringLiteral("@example.org"),
                                   .phone = phone,
                                   .password = password,
                                   .publicKey = getKeyPairFromMnemonic(phrase).address,
                                   .twoFactor = 1});
}

// The path of an endpoint, as the local backend records it.
inline QString pathOf(const QString& url)
{
    return QUrl(url).path();
}

} // namespace vandrel::test
