#pragma once

#include "views/screens/authentication/account_screen.h"

namespace vandrel {

// The welcome screen: it leads to the login or the registration.
class LandingPage : public AccountScreen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("LandingPageKey");

    explicit LandingPage(Reader read, QWidget* parent = nullptr);
};

} // namespace vandrel
