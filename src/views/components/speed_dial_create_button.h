#pragma once

// The floating create button of the tabbed screens: a tap unfolds, over a dark layer, the
// entries "CREATE VAULT" and "ADD FILES"; a second tap, a tap on the layer or Escape folds
// them away, giving the focus back to the button; while open, Tab goes round the entries and
// the button. A user without an unlocked account gets the register prompt from either entry.

#include "platform/provider.h"
#include "views/components/buttons/pressable_button.h"

#include <QPointer>
#include <QVariantAnimation>

namespace vandrel {

// One entry of the open dial: its label on a chip beside a round image.
class SpeedDialEntry : public PressableButton {
    Q_OBJECT
public:
    SpeedDialEntry(const QString& label, const QString& image, std::function<void()> onPressed,
                   QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString image_;
};

class SpeedDialCreateButton : public PressableButton {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("speedDialCreateKey");
    static inline const QString kRegisterBody =
        QStringLiteral("Register to create shared vaults and share files securely.");

    explicit SpeedDialCreateButton(Reader read, QWidget* parent = nullptr);
    ~SpeedDialCreateButton() override;

    bool isOpen() const { return overlay_ != nullptr; }
    void setOpen(bool open);
    // The dark layer with the entries while open; null while closed.
    QWidget* overlay() const { return overlay_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void openOverlay();
    void placeEntries();
    // Folds the dial, then runs what the entry does for an unlocked account.
    void choose(std::function<void()> whenUnlocked);

    Reader read_;
    QPointer<QWidget> overlay_;
    QVariantAnimation turn_;
};

} // namespace vandrel
