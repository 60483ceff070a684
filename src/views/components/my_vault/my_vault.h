#pragma once

// The user's own vault on the vault overview: a row that opens its file system.

#include "views/components/buttons/pressable_button.h"

class QPainter;

namespace vandrel {

// The entries of the vault overview (the private vault and each shared vault) share their
// look: a rounded panel, lighter under the mouse, with the folder icon at its left; the text
// starts at kVaultEntryTextLeft.
inline constexpr int kVaultEntryHeight = 64;
inline constexpr int kVaultEntryTextLeft = 56;
void paintVaultEntry(QPainter& painter, const QRect& rect, bool hovered, bool focusRing);

class MyVault : public PressableButton {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("MyVaultKey");

    explicit MyVault(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {320, kVaultEntryHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vandrel
