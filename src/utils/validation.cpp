/*
 * Field checks for forms, each giving nullopt or a message to show. It also has helpers that sort
 * what the user typed into email, phone or username, strip a phone number down to word characters,
 * and format a byte count.
 */
#include "utils/validation.h"

#include <QRegularExpression>

#include <algorithm>

namespace vandrel {

namespace {

bool anyOf(const QString& value, auto predicate)
{
    return std::any_of(value.begin(), value.end(), [&](QChar c) { return predicate(c.unicode()); });
}

bool inRange(char16_t c, char16_t low, char16_t high)
{
    return c >= low && c <= high;
}

} // namespace

std::optional<QString> usernameValidation(const std::optional<QString>& value)
{
    // Checked in this order: missing or empty, then longer than 20 UTF-16 units, then anything but
    // ASCII letters and digits; only the first failing rule's message comes back.
    if (!value || value->isEmpty()) return QStringLiteral("Username required");
    if (value->size() > 20) return QStringLiteral("Username can be 20 characters max");
    // \z, not $: Qt's $ also matches before a final line feed.
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[a-zA-Z0-9]+\\z"));
    if (!lettersAndDigits.match(*value).hasMatch())
        return QStringLiteral("Username can only contain letters and numbers");
    return std::nullopt;
}

std::function<std::optional<QString>(const QString&)> required(const QString& message)
{
    // The message is captured by value, so the validator does not depend on the caller's string
    // staying alive.
    return [message](const QString& text) -> std::optional<QString> {
        if (text.isEmpty()) return message;
        return std::nullopt;
    };
}

std::optional<QString> isValidPassword(const QString& value)
{
    static const QString special = QStringLiteral("!@#$%^&*(),.?\":{}|<>");
    // At least 8 UTF-16 units, with one ASCII capital, one ASCII small letter, and one ASCII digit
    // or character of special; other characters count only toward the length.
    const bool valid = value.size() >= 8 && anyOf(value, [](char16_t c) { return inRange(c, 'A', 'Z'); }) &&
                       anyOf(value, [](char16_t c) { return inRange(c, 'a', 'z'); }) &&
                       anyOf(value, [](char16_t c) { return inRange(c, '0', '9') || special.contains(QChar(c)); });
    if (valid) return std::nullopt;
    return QStringLiteral("Password must be 8 characters long, contain 1 upper case letter, 1 lower case letter, "
                          "and 1 number or special character");
}

bool isPhoneNumber(const QString& value, const QString& countryCode)
{
    if (countryCode != QStringLiteral("+1")) return true;
    // match() may begin anywhere in the value, and only the end is anchored by \z: "(555)
    // 123-4567" passes, and so does the same with " x89" after it.
    static const QRegularExpression pattern(QStringLiteral("(\\d{3})\\D*(\\d{3})\\D*(\\d{4})\\D*(\\d*)\\z"));
    return pattern.match(value).hasMatch();
}

QString inferUserField(const QString& value)
{
    // '@' is looked at first, so "a@5551234567" counts as an email. The phone check uses the
    // default "+1" rules.
    if (value.contains(QLatin1Char('@'))) return QStringLiteral("email");
    if (isPhoneNumber(value)) return QStringLiteral("phone");
    return QStringLiteral("username");
}

QString cleanPhoneNumber(const QString& value)
{
    // "(555) 123-4567" becomes "5551234567".
    static const QRegularExpression nonWord(QStringLiteral("\\W+"));
    return QString(value).remove(nonWord);
}

QString humanReadableBytes(qint64 count)
{
    struct Unit {
        qint64 size;
        const char* name;
    };
    static constexpr Unit units[] = {{1'000'000'000, " GB"}, {1'000'000, " MB"}, {1'000, " KB"}};
    for (const auto& unit : units) {
        // Strictly greater: 1000 stays "1000 B", 1,500,000 gives "1.50 MB", and a negative count
        // falls through to bytes.
        if (count > unit.size)
            return QString::number(double(count) / double(unit.size), 'f', 2) + QLatin1String(unit.name);
    }
    return QString::number(count) + QStringLiteral(" B");
}

} // namespace vandrel
