#pragma once

#include "views/components/buttons/pressable_button.h"

#include <QColor>

namespace vandrel {

// A round button with an icon in its middle.
class RoundedIconButton : public PressableButton {
    Q_OBJECT
public:
    RoundedIconButton(const QString& icon, std::function<void()> onPressed, QColor background, int diameter = 44,
                      QWidget* parent = nullptr);

    QSize sizeHint() const override { return size(); }
    const QString& icon() const { return icon_; }
    void setIcon(const QString& icon);

protected:
    void setIconRotation(qreal degrees);
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QColor background_;
    qreal rotation_ = 0;
};

// The back arrow of the screens: the forward arrow turned half a turn.
class CustomBackButton : public RoundedIconButton {
    Q_OBJECT
public:
    explicit CustomBackButton(std::function<void()> onPressed, QWidget* parent = nullptr);
};

} // namespace vandrel
