#pragma once

#include "models/record_support.h"

#include <QString>

namespace vandrel::test {

// A twelve-word recovery phrase for fixtures.
inline const QString kPhrase =
    QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident");

// The message of the E that f throws; another exception escapes and fails the test.
template <typename E, typename F>
QString thrownMessage(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("<nothing thrown>");
}

inline Json json(const char* text)
{
    return Json::parse(text);
}

} // namespace vandrel::test
