#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace vandrel {

// A row that gives column the whole width up to maxWidth and centres it in what is left over,
// so that forms and lists keep a readable width on a wide window.
inline QHBoxLayout* centredColumn(QWidget* column, int maxWidth)
{
    column->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(column, 1000);
    row->addStretch(1);
    return row;
}

} // namespace vandrel
