#pragma once

#include <QLayout>
#include <QList>

namespace vandrel {

// Lays its items out in rows, as many per row as fit, wrapping to the next row. The rows start
// at the left edge; centred, the block of rows sits in the middle of the width instead (the
// rows still start alike, at the block's left edge).
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 12);

    void setCentred(bool centred) { centred_ = centred; }
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int gap_;
    bool centred_ = false;
};

} // namespace vandrel
