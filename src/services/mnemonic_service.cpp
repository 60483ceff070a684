/*
 * Builds on HiveService and the crypto helpers. generateSignatureForMnemonic signs the current
 * time with a phrase's key, cached phrases are stored encrypted under the password, and tentative
 * phrases live under an identifier until cacheUserAndMnemonic or overwriteUserMnemonic removes
 * them. overwriteUserMnemonic reuses or makes a tentative phrase, signs with it, sends the change
 * to the backend and then deletes the tentative copy.
 */
#include "services/mnemonic_service.h"

#include "constants.h"
#include "platform/clock.h"
#include "services/bip39_service.h"
#include "services/hive_service.h"
#include "services/networking/api_service.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/exceptions.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>

namespace vandrel {

QString signedTimeText(qint64 microsSinceEpoch)
{
    // Floor division keeps the remainder non-negative: -1500 microseconds give millis -2 and
    // micros 500. 1234567 microseconds give millis 1234, micros 567 and
    // "1970-01-01T00:00:01.234567Z".
    const qint64 millis = microsSinceEpoch >= 0 ? microsSinceEpoch / 1000 : (microsSinceEpoch - 999) / 1000;
    const int micros = int(microsSinceEpoch - millis * 1000);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
    const QDate date = time.date();
    const int year = date.year();
    // Years outside four digits get a sign and six digits, so year 10000 becomes +010000.
    const QString yearText =
        (year >= -9999 && year <= 9999)
            ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'))
            : QStringLiteral("%1%2").arg(QChar(year < 0 ? u'-' : u'+')).arg(std::abs(year), 6, 10, QLatin1Char('0'));
    QString text = yearText + time.toString(QStringLiteral("-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + u'Z';
}

QCoro::Task<SignedTimestamp> MnemonicService::generateSignatureForMnemonic(QString mnemonic, bool nonCompute)
{
    // The stamp's msg is the hex of this text, and the signature is made over these same bytes.
    const QByteArray signedBytes = signedTimeText(read_(clockProvider).now().microsSinceEpoch).toLatin1();
    KeyPair keyPair;
    if (nonCompute)
        keyPair = getKeyPairFromMnemonic(mnemonic);
    else
        keyPair = co_await QtConcurrent::run(getKeyPairFromMnemonic, mnemonic);
    co_return SignedTimestamp({.msg = toHex(signedBytes),
                               .signature = toHex(ed25519Sign(keyPair.privateKey, signedBytes)),
                               .publicKey = keyPair.address});
}

QString MnemonicService::encryptMnemonic(const QString& mnemonic, const QString& password)
{
    return encryptString(password, mnemonic);
}

QString MnemonicService::decryptMnemonic(const QString& encrypted, const QString& password)
{
    // The label is fixed for good: phrases cached by earlier versions only open with it.
    return decryptStringLegacy(encrypted, password, kCachedMnemonicLabel());
}

QCoro::Task<> MnemonicService::cacheUserAndMnemonic(QString username, QString password, QString mnemonic)
{
    HiveService& hive = read_(hiveServiceProvider);
    co_await hive.writeUsernameAndEncryptedMnemonic(username, encryptMnemonic(mnemonic, password));
    // The tentative phrase of that username is dropped only after the awaited write succeeds; a
    // failed write leaves it in place.
    co_await hive.deleteTentativeMnemonic(username);
}

QCoro::Task<QString> MnemonicService::createAndCacheNewTentativeMnemonic(QString identifier, QString password)
{
    HiveService& hive = read_(hiveServiceProvider);
    const std::optional<QString> stored = co_await hive.readTentativeMnemonic(identifier);
    if (stored) {
        std::optional<QString> phrase;
        try {
            // A stored phrase that does not open under this password gives no value and is
            // replaced by a new one, just like one that is not base64.
            phrase = decryptString(*stored, password);
        } catch (const FormatError&) {
            // Not base64 at all (a phrase an earlier version left in clear): make a new one.
        }
        if (phrase) co_return *phrase;
    }
    const QString phrase = read_(bip39ServiceProvider).generateMnemonic();
    co_await hive.writeTentativeMnemonic(identifier, encryptString(password, phrase));
    co_return phrase;
}

QCoro::Task<QString> MnemonicService::decryptMnemonicFromCache(QString username, QString password)
{
    const std::optional<QString> encrypted = co_await read_(hiveServiceProvider).readEncryptedMnemonic(username);
    if (!encrypted) throw ArgumentError(QStringLiteral("No mnemonic found on this device"));
    QString phrase;
    try {
        phrase = decryptMnemonic(*encrypted, password);
    } catch (const std::exception&) {
        // A wrong password and a phrase that decrypts to something invalid both give the same
        // message.
        throw ArgumentError(QStringLiteral("Decryption failure"));
    }
    if (!read_(bip39ServiceProvider).validateMnemonic(phrase))
        throw ArgumentError(QStringLiteral("Decryption failure"));
    co_return phrase;
}

QCoro::Task<ReplacedPhrase> MnemonicService::overwriteUserMnemonic(QString password, std::optional<QString> email,
                                                                   std::optional<QString> phone,
                                                                   std::optional<QString> username)
{
    QString userKey;
    QString userValue;
    // Username wins over phone, and phone wins over email: given both an email and a username, the
    // key is "username".
    if (username) {
        userKey = QStringLiteral("username");
        userValue = *username;
    } else if (phone) {
        userKey = QStringLiteral("phone");
        userValue = *phone;
    } else if (email) {
        userKey = QStringLiteral("email");
        userValue = *email;
    } else {
        throw FormatError(QStringLiteral("Must supply either username, phone, or email"));
    }

    // The tentative phrase is named by the identifier's value, not by its key, so a retry with the
    // same value and password reuses the phrase.
    const QString phrase = co_await createAndCacheNewTentativeMnemonic(userValue, password);
    const SignedTimestamp stamp = co_await generateSignatureForMnemonic(phrase);
    // Read before anything is dropped: the backend may hold the new key already, and until this
    // device caches the phrase the tentative copy is its only one (a second try offers it again).
    const UnlockedUserAuth user = co_await accountOfLogin(
        read_(apiServiceProvider).changeDek(userKey, userValue, password, stamp), phrase, stamp.publicKey());
    co_await read_(hiveServiceProvider).deleteTentativeMnemonic(userValue);
    co_return ReplacedPhrase{phrase, user};
}

} // namespace vandrel
