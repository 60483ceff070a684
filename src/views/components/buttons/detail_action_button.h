#pragma once

#include "views/components/buttons/pressable_button.h"

namespace vandrel {

// An icon above its label (the quick actions of a file: COMPARE, SEND, COPY ...).
class DetailActionButton : public PressableButton {
    Q_OBJECT
public:
    DetailActionButton(const QString& label, const QString& iconPath, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    const QString& iconPath() const { return iconPath_; }
    void setIconPath(const QString& iconPath);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString iconPath_;
};

} // namespace vandrel
