#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace vandrel::test {

// A table too slow for one program runs as several side by side (see tests/CMakeLists.txt):
// VANDREL_TEST_SHARD="i/n" keeps the rows whose index leaves i when divided by n. Unset, or
// not of that form, every row is kept.
struct TableShard {
    int index = 0;
    int count = 1;
};

inline TableShard tableShard()
{
    const QList<QByteArray> parts = qgetenv("VANDREL_TEST_SHARD").split('/');
    if (parts.size() != 2) return {};
    bool indexOk = false, countOk = false;
    const int index = parts[0].toInt(&indexOk);
    const int count = parts[1].toInt(&countOk);
    if (!indexOk || !countOk || count < 1 || index < 0 || index >= count) return {};
    return {index, count};
}

inline bool rowInThisShard(qsizetype row)
{
    const TableShard shard = tableShard();
    return row % shard.count == shard.index;
}

// The program's other test functions run in the first shard only.
inline bool isFirstShard()
{
    return tableShard().index == 0;
}

} // namespace vandrel::test
