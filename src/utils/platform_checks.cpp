/*
 * Two small checks about the host: whether a platform is one of the three desktop ones, and a
 * "major.minor.patch" text folded into one integer. Each of the first three pieces passes through
 * decimalPiece, which accepts only an optionally signed run of ASCII digits that fits in a qint64.
 */
#include "utils/platform_checks.h"

#include "utils/exceptions.h"

#include <QRegularExpression>

namespace vandrel {

namespace {

qint64 decimalPiece(const QString& piece)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool parsed = false;
    // toLongLong runs only after the pattern matches, so parsed stays false both for other
    // characters and for digits past the qint64 range, and both cases end in the same FormatError.
    const qint64 value = decimal.match(piece).hasMatch() ? piece.toLongLong(&parsed, 10) : 0;
    if (!parsed) throw FormatError(QStringLiteral("Not a decimal integer: \"%1\"").arg(piece));
    return value;
}

} // namespace

bool isDesktop(Platform platform)
{
    return platform == Platform::MacOS || platform == Platform::Linux || platform == Platform::Windows;
}

qint64 getExtendedVersionNumber(const QString& version)
{
    const QStringList pieces = version.split(u'.');
    if (pieces.size() < 3) throw RangeError(QStringLiteral("A version needs three numbers: \"%1\"").arg(version));
    static constexpr qint64 kPlaces[] = {10000, 100, 1};
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        qint64 place = 0;
        if (__builtin_mul_overflow(decimalPiece(pieces[i]), kPlaces[i], &place) ||
            __builtin_add_overflow(total, place, &total))
            throw FormatError(QStringLiteral("Version number too large: \"%1\"").arg(version));
    }
    return total;
}

} // namespace vandrel
