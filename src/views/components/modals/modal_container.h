#pragma once

#include <QWidget>

namespace vandrel {

// The frame of every bottom sheet: a raised panel with rounded top corners and a grab handle,
// holding its child.
class ModalContainer : public QWidget {
    Q_OBJECT
public:
    explicit ModalContainer(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* child_;
};

} // namespace vandrel
