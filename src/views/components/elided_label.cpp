/*
 * A QLabel that paints its own single line, cut on the right with an ellipsis to fit the contents
 * width. It reports the full text width as its natural size but can shrink to zero width.
 */
#include "views/components/elided_label.h"

#include <QPainter>

namespace vandrel {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The Ignored horizontal policy lets layouts give the label less than sizeHint's full text
    // width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()};
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    const QRect r = contentsRect();
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

void ElidedLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    // The tooltip is recomputed on each resize, because a resize is when the cut can begin or end.
    setToolTip(isElided() ? text() : QString());
}

} // namespace vandrel
