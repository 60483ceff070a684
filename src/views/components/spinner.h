#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace vandrel {

// A turning arc that says "loading"; it turns only while it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 36, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter_, diameter_}; }
    // How long one turn takes.
    int cycleMs() const { return turn_.duration(); }
    void setCycleMs(int ms) { turn_.setDuration(ms); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int diameter_;
    QVariantAnimation turn_;
};

} // namespace vandrel
