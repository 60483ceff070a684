// TEMPORARY: the stamp-making part of MnemonicService, so the client's signed requests verify
// against the local backend until the real service lands. Delete at merge.
#include "services/mnemonic_service.h"

#include "platform/clock.h"
#include "utils/bytes.h"
#include "utils/crypto.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QtConcurrent>

namespace vandrel {

QString signedTimeText(qint64 microsSinceEpoch)
{
    const qint64 micros = microsSinceEpoch % 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(microsSinceEpoch / 1000, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) text += QString::number(micros).rightJustified(3, u'0');
    return text + u'Z';
}

QCoro::Task<SignedTimestamp> MnemonicService::generateSignatureForMnemonic(QString mnemonic, bool nonCompute)
{
    const QByteArray message = textToBytes(signedTimeText(read_(clockProvider).now().microsSinceEpoch));
    KeyPair keys;
    if (nonCompute) keys = getKeyPairFromMnemonic(mnemonic);
    else keys = co_await QtConcurrent::run(getKeyPairFromMnemonic, mnemonic);
    co_return SignedTimestamp({.msg = toHex(message),
                               .signature = toHex(ed25519Sign(keys.privateKey, message)),
                               .publicKey = keys.address});
}

} // namespace vandrel
