#pragma once

#include "platform/provider.h"

#include <QWidget>

namespace vandrel {

class BottomNavigationMenu;
class SpeedDialCreateButton;

// The height of the system's gesture area along the bottom edge; desktops have none.
inline const Provider<int> bottomSystemInsetProvider{[](Reader) { return 0; }};

// The frame of the tabbed screens: the current tab's screen (or a screen stacked on the vault
// tab), wrapped in the update prompt, with the navigation bar and the create button floating
// over its bottom edge.
class ScreenScaffold : public QWidget {
    Q_OBJECT
public:
    ScreenScaffold(Reader read, QWidget* child, QWidget* parent = nullptr);

    // The update prompt around the screens.
    QWidget* child() const { return child_; }
    BottomNavigationMenu* navigationMenu() const { return menu_; }
    SpeedDialCreateButton* createButton() const { return createButton_; }

    static constexpr int kMenuRight = 95;
    static constexpr int kCreateButtonRight = 15;
    static constexpr int kCreateButtonSize = 67;
    // Above the bottom edge: more where the system has a gesture area there.
    static int bottomOffset(int systemInset) { return systemInset != 0 ? 35 : 15; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverlays();

    QWidget* child_;
    BottomNavigationMenu* menu_;
    SpeedDialCreateButton* createButton_;
    int bottomOffset_;
};

} // namespace vandrel
