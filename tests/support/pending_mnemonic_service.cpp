// Stands in for the phrase service until its own branch lands: signing only, as the backend
// checks it. Deleted at the merge.
#include "services/mnemonic_service.h"

#include "platform/clock.h"
#include "platform/worker.h"
#include "utils/bytes.h"
#include "utils/crypto.h"

#include <QDateTime>

namespace vandrel {

QString signedTimeText(qint64 microsSinceEpoch)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(microsSinceEpoch / 1000, Qt::UTC);
    QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (const qint64 micros = microsSinceEpoch % 1000; micros != 0) text += QString::number(micros).rightJustified(3, u'0');
    return text + u'Z';
}

QCoro::Task<SignedTimestamp> MnemonicService::generateSignatureForMnemonic(QString mnemonic, bool nonCompute)
{
    const QByteArray message = textToBytes(signedTimeText(read_(clockProvider).now().microsSinceEpoch));
    // (A co_await inside a conditional expression is miscompiled by GCC 12.)
    KeyPair pair;
    if (nonCompute) pair = getKeyPairFromMnemonic(mnemonic);
    else pair = co_await runOnWorker([&mnemonic] { return getKeyPairFromMnemonic(mnemonic); });
    co_return SignedTimestamp({.msg = toHex(message),
                               .signature = toHex(ed25519Sign(pair.privateKey, message)),
                               .publicKey = pair.address});
}

} // namespace vandrel
