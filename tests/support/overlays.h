#pragma once

// What the dialogs and sheets open on a fixture's window say, for the tests of screens.

#include "support/screen_fixture.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QLabel>

namespace vandrel::test {

// "Title: body" of each open alert, oldest first.
inline QStringList openAlerts(ScreenFixture& f)
{
    QStringList alerts;
    for (OverlayRoute* route : f.host->routes()) {
        if (!route->isOpen()) continue;
        for (auto* dialog : route->findChildren<CustomAlertDialog*>())
            alerts.append(dialog->findChild<QLabel*>("AlertTitle")->text() + ": " +
                          dialog->findChild<QLabel*>("AlertBody")->text());
    }
    return alerts;
}

// The text of the snack bar on show, if one is.
inline QString snackText(ScreenFixture& f)
{
    auto* bar = qobject_cast<QLabel*>(f.host->snackBar());
    return bar && bar->isVisible() ? bar->text() : QString();
}

// The body of each open register prompt, oldest first.
inline QStringList openRegisterPrompts(ScreenFixture& f)
{
    QStringList bodies;
    for (OverlayRoute* route : f.host->routes()) {
        if (!route->isOpen()) continue;
        for (auto* sheet : route->findChildren<QWidget*>("RegisterModal"))
            bodies.append(sheet->findChild<QLabel*>("RegisterModalBody")->text());
    }
    return bodies;
}

// Closes every open dialog and sheet.
inline void closeOverlays(ScreenFixture& f)
{
    for (OverlayRoute* route : f.host->routes()) route->close();
    settle();
}

} // namespace vandrel::test
