#pragma once

#include "views/components/buttons/pressable_button.h"

namespace vandrel {

// The round 75 by 75 arrow that ends the login and registration forms: green once every
// field it needs holds something, grey before. It acts whichever it shows; the fields' own
// validation tells what is missing.
class NextImageButton : public PressableButton {
    Q_OBJECT
public:
    static inline const QString kGreen = QStringLiteral("assets/icons/greenNextButton.png");
    static inline const QString kGrey = QStringLiteral("assets/icons/greyNextButton.png");

    NextImageButton(const QString& key, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setReady(bool ready);
    // The asset shown now.
    const QString& image() const { return image_; }

    QSize sizeHint() const override { return {75, 75}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString image_ = kGrey;
};

} // namespace vandrel
