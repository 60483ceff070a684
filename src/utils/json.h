#pragma once

#include "utils/exceptions.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vandrel {

using Json = nlohmann::ordered_json;

// How deep lists and maps may nest in JSON read from outside. Nothing the backend sends or the
// stores keep goes past a few levels; and the JSON library copies, compares and writes documents
// recursively, so a deeper one (a small body of "[[[[...") would exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;

// The one reading of JSON that comes from outside: answers of the backend, WebSocket frames and
// texts kept in the stores. Keeps the order of keys and tells integers from reals. Every
// failure is a FormatError with a short reason: malformed text or invalid UTF-8, numbers out of
// range, and nesting deeper than kMaxJsonDepth, which is refused while parsing, before a deep
// document exists.
Json parseJson(const QByteArray& utf8);
Json parseJson(const QString& text);
// The same for text that must be an object, or a list: TypeError when it is something else.
Json parseJsonObject(const QString& text);
Json parseJsonArray(const QString& text);

QString jsonText(const Json& value);

// At most a few hundred characters of a text, for a console line: what arrives from outside
// may be megabytes long.
QString logExcerpt(const QString& text);

} // namespace vandrel
