#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace vandrel {

// What the controls need of the router: where the window is and a way to go elsewhere. The
// application shell implements it over its router and attaches it to the top-level window;
// controls find it from any widget inside that window, as a screen finds its router.
class Navigator : public QObject {
    Q_OBJECT
public:
    // The navigator becomes a child of window and serves every widget inside it.
    explicit Navigator(QWidget* window);

    // The navigator of context's top-level window, or nullptr when none is attached.
    static Navigator* of(const QWidget* context);

    virtual QString currentPath() const = 0;
    // The names of the named routes that make up the current location, outermost first
    // ("vaultFilesystem" on a shared vault's file system; routes without a name are left out).
    virtual QStringList currentRouteNames() const = 0;
    // Navigates to an absolute path, or a path relative to the current route, adding it to
    // the history (guards and redirects apply).
    virtual void go(const QString& path) = 0;
    // One step back in the history; nothing when there is no step back.
    virtual void back() = 0;

signals:
    // After every navigation, once currentPath() gives the new path.
    void locationChanged();
};

// From a widget anywhere in a window: go to a path, or one step back. Nothing happens when
// the window has no navigator (a control shown on its own).
void goTo(const QWidget* context, const QString& path);
void goBack(const QWidget* context);

} // namespace vandrel
