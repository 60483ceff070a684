#pragma once

#include <QScrollArea>

namespace vandrel {

// A scrolling area as tall as its content, so a sheet or dialog is only as high as it needs to
// be and scrolls when the window is too short for it.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    // Measured without the scroll bar's room, so that showing one never makes it needed.
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 48}; }
};

} // namespace vandrel
