#pragma once

#include "platform/provider.h"
#include "views/components/buttons/pressable_button.h"

#include <QPointer>
#include <QVariantAnimation>

namespace vandrel {

class Navigator;

// One tab of the bar: its icon, white and larger while its screen is shown. A tap gives a
// selection click, then goes to its screen.
class NavigationButton : public PressableButton {
    Q_OBJECT
public:
    NavigationButton(Reader read, const QString& routePath, const QString& iconPath, QWidget* parent = nullptr);

    const QString& routePath() const { return routePath_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    // The icon's size once its animation has run.
    qreal targetIconSize() const;

    QSize sizeHint() const override { return {64, 56}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString routePath_;
    QString iconPath_;
    bool active_ = false;
    QVariantAnimation size_;
};

// The bar of the three tabs (home, vault, settings) that the tabbed screens show. It follows
// the window's navigator: a tab lights up on its screen, and a tap goes to it.
class BottomNavigationMenu : public QWidget {
    Q_OBJECT
public:
    explicit BottomNavigationMenu(Reader read, QWidget* parent = nullptr);

    NavigationButton* tab(int index) const { return tabs_.value(index); }

    // 335 in a window at least 450 wide; narrower, the window less 115 (room for the create
    // button beside the bar).
    static int barWidthFor(int windowWidth);
    // The vault tab also stands for the file systems stacked on it.
    static bool isTabActive(const QString& tabPath, const QString& currentPath, const QStringList& routeNames);

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    void refresh();

    QList<NavigationButton*> tabs_;
    QPointer<Navigator> navigator_;
    QPointer<QWidget> window_;
    QPointer<QWidget> shadow_;
};

} // namespace vandrel
