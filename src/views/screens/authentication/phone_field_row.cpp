/*
 * Wraps a phone input with an optional icon and draws the row's underline itself, under the
 * input's line edit. It watches that line edit's focus and edits to repaint. The line is
 * accent-coloured and 2 pixels thick while focused, and turns the warning colour whenever the
 * field has an error.
 */
#include "views/screens/authentication/phone_field_row.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/phone_number_input.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kUnderlineGap = 6; // as far under the text as the text fields draw theirs
}

PhoneFieldRow::PhoneFieldRow(const QString& icon, PhoneNumberInput* input, QWidget* parent)
    : QWidget(parent), input_(input)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    if (!icon.isEmpty()) {
        auto* iconColumn = new QVBoxLayout;
        iconColumn->setContentsMargins(0, 8, 0, 0); // in line with the typed digits
        iconColumn->addWidget(new AssetImage(icon, QSize(22, 22), this));
        iconColumn->addStretch(1);
        row->addLayout(iconColumn);
    }
    row->addWidget(input, 1);
    // The message starts at the row's left edge, under the icon, as the text fields' do.
    input->field()->placeErrorLineIn(column);
    QLineEdit* edit = input->field()->lineEdit();
    edit->installEventFilter(this);
    // A repaint on each edit lets the underline colour follow the field's error state as the user
    // types.
    connect(edit, &QLineEdit::textEdited, this, qOverload<>(&QWidget::update));
}

bool PhoneFieldRow::eventFilter(QObject* watched, QEvent* event)
{
    // The base result is returned unchanged, so the line edit still receives its focus events.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    return QWidget::eventFilter(watched, event);
}

void PhoneFieldRow::paintEvent(QPaintEvent*)
{
    QLineEdit* edit = input_->field()->lineEdit();
    const bool focused = edit->hasFocus();
    QColor line = focused ? theme::color(kSeafoamAccentColor) : theme::withAlpha(kRiceTextColor, 0.28);
    if (input_->field()->errorText()) line = theme::color(kSunsetAccentColor);
    // The line edit's bottom edge is mapped into this widget; for example, a bottom edge at 40
    // puts the line at 40 + 6 - 1 = 45.
    const int y = edit->mapTo(this, QPoint(0, edit->height())).y() + kUnderlineGap - 1;
    QPainter p(this);
    p.fillRect(QRect(0, y, width(), focused ? 2 : 1), line);
}

} // namespace vandrel
