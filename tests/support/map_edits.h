#pragma once

// Edits of an ordered map of numbers written as a script, one word each: "a1" sets a to 1
// (appended when new), "^a1" sets a to 1 (put first when new), "-a" removes a.

#include "platform/ordered_map.h"

#include <QString>

namespace vandrel::test {

inline void runEdits(OrderedMap<QString, int>& map, const QString& script)
{
    for (const QString& word : script.split(u' ', Qt::SkipEmptyParts)) {
        if (word.startsWith(u'-'))
            map.remove(word.mid(1));
        else if (word.startsWith(u'^'))
            map.insertFirst(word.mid(1, 1), word.mid(2).toInt());
        else
            map.insert(word.left(1), word.mid(1).toInt());
    }
}

} // namespace vandrel::test
