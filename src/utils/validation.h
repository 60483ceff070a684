#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vandrel {

// Validators give nullopt for good input, otherwise the message to show under the field.
std::optional<QString> usernameValidation(const std::optional<QString>& value);
std::optional<QString> isValidPassword(const QString& value);
// The validator of a field that only must not be left empty: message when it is.
std::function<std::optional<QString>(const QString&)> required(const QString& message);

// For "+1" whether the value holds a ten-digit number (3-3-4, anything but digits between);
// any other dial code is not checked here.
bool isPhoneNumber(const QString& value, const QString& countryCode = QStringLiteral("+1"));
// "email", "phone" or "username": the key under which the login sends what the user typed.
QString inferUserField(const QString& value);
// Drops every run of characters other than ASCII letters, digits and the underscore.
QString cleanPhoneNumber(const QString& value);

// "1.50 MB" and the like, decimal units.
QString humanReadableBytes(qint64 count);

} // namespace vandrel
