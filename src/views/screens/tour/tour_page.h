#pragma once

#include "views/screen.h"

namespace vandrel {

// Three slides on what the vault promises; stepping past the last goes home.
class TourPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("TourPageKey");
    explicit TourPage(Reader read, QWidget* parent = nullptr);
};

} // namespace vandrel
