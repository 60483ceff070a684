#pragma once

#include <QWidget>

namespace vandrel {

class PhoneNumberInput;

// A phone number input underlined like the text fields above it, from its icon (when it has
// one) to the right edge (the input itself draws no line under its country code), and its
// message under that, from the same left edge as theirs.
class PhoneFieldRow : public QWidget {
    Q_OBJECT
public:
    PhoneFieldRow(const QString& icon, PhoneNumberInput* input, QWidget* parent = nullptr);

    PhoneNumberInput* input() const { return input_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    PhoneNumberInput* input_;
};

} // namespace vandrel
