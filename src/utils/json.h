#pragma once

#include "utils/exceptions.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vandrel {

using Json = nlohmann::ordered_json;

// Parses JSON text, keeping the order of keys; malformed text raises FormatError.
inline Json parseJson(const QByteArray& utf8)
{
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::parse_error& e) {
        throw FormatError(QString::fromUtf8(e.what()));
    }
}
inline Json parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

// Parses JSON text that must be an object.
inline Json parseJsonObject(const QString& text)
{
    Json value = parseJson(text);
    if (!value.is_object()) throw TypeError(QStringLiteral("Expected a JSON object"));
    return value;
}

inline QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

} // namespace vandrel
