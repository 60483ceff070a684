#pragma once

// The user's own vault on the vault overview: a row that opens its file system.

#include "views/components/buttons/pressable_button.h"

namespace vandrel {

class MyVault : public PressableButton {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("MyVaultKey");

    explicit MyVault(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {320, 64}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vandrel
