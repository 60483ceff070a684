#pragma once

#include <QByteArray>

namespace vandrel::test {

// JSON text of `levels` lists, or maps under "a", one inside the other, around `core`.
inline QByteArray nestedJson(int levels, bool maps, const QByteArray& core = "1")
{
    const QByteArray open = maps ? "{\"a\":" : "[";
    const QByteArray close = maps ? "}" : "]";
    return open.repeated(levels) + core + close.repeated(levels);
}

} // namespace vandrel::test
