/*
 * Lays the phrase label inside the box with the given padding and sizes the box from that layout,
 * so the box follows the wrapped phrase's height. pressable() decides whether it acts as a button.
 */
#include "views/components/phrase_box.h"

#include "platform/ui/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

PhraseBox::PhraseBox(QLabel* phrase, RoundedPanel panel, QMargins padding, std::function<void()> onPressed,
                     QWidget* parent)
    : PressableButton(std::move(onPressed), parent), panel_(std::move(panel))
{
    phrase->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->addWidget(phrase);
}

int PhraseBox::heightForWidth(int w) const
{
    return layout()->heightForWidth(w);
}

QSize PhraseBox::sizeHint() const
{
    return layout()->sizeHint();
}

bool PhraseBox::hitButton(const QPoint& pos) const
{
    // When pressable() is false no point counts as a hit, so the box never takes a press.
    return pressable() && PressableButton::hitButton(pos);
}

void PhraseBox::paintEvent(QPaintEvent*)
{
    // The stored look is copied, so the focus ring and hover shade change only this paint.
    RoundedPanel look = panel_;
    if (pressable()) {
        if (showsFocusRing()) look.edge = QPen(theme::color(kSeafoamAccentColor), 2);
        look.fill = look.fill.lighter(underMouse() ? 115 : 100);
    }
    QPainter p(this);
    look.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace vandrel
