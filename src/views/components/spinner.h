#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace vandrel {

// A turning arc that says "working on it"; one turn takes cycleMs.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 50, int cycleMs = 2400, QWidget* parent = nullptr);

    int cycleMs() const { return turn_.duration(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QVariantAnimation turn_;
};

} // namespace vandrel
