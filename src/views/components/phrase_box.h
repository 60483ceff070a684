#pragma once

#include "views/components/buttons/pressable_button.h"
#include "views/components/rounded_panel.h"

#include <QMargins>

class QLabel;

namespace vandrel {

// A secret phrase shown in a rounded box with a 1 px edge. With onPressed the whole box is a
// button: a tap (or Enter once it has the focus) calls it, it lightens under the mouse and shows
// the focus ring. Without, it only frames the phrase, which keeps its own mouse handling, and
// presses on the box go through to what lies beneath.
class PhraseBox : public PressableButton {
    Q_OBJECT
public:
    PhraseBox(QLabel* phrase, RoundedPanel panel, QMargins padding, std::function<void()> onPressed,
              QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent*) override;

private:
    RoundedPanel panel_;
};

} // namespace vandrel
