// Hands arbitrary bytes, as Qt would give them, to the WebSocket service as one text message of
// the backend, with an account unlocked that follows two uploads and holds a shared vault. It
// must never crash; the message is applied or dropped, every console line stays short, and no
// error of the JSON library reaches the console (every failure is one of the client's own).

#include "services/networking/web_socket_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "support/store_override.h"
#include "utils/crypto.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace vandrel;

namespace {

const QString kPhrase =
    QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
const QString kVaultPhrase =
    QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

void checkLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    if (line.size() > 2000 || line.contains(QLatin1String("[json.exception"))) std::abort();
}

struct Client {
    QTemporaryDir documents;
    ProviderContainer container{{test::storeIn(documents.path())}};
    QString ownKey = getKeyPairFromMnemonic(kPhrase).address;
    QString vaultKey = getKeyPairFromMnemonic(kVaultPhrase).address;

    Client()
    {
        container.read(userAuthProvider)
            .setState(UnlockedUserAuth({.dek = kPhrase, .publicKey = ownKey, .username = "fuzz", .token = "t"}));
        container.read(sharedVaultProvider)
            .setState(AsyncValue<QList<SharedVault>>::data(
                {SharedVault({.mnemonic = kVaultPhrase, .publicKey = vaultKey, .name = "Team"})}));
    }

    // What the file list holds before each message: an upload still being hashed and one being sent.
    void followTwoUploads()
    {
        IpfsFileMap files;
        files.insert("11111111-1111-4111-8111-111111111111",
                     ProcessingFile({.reqId = "11111111-1111-4111-8111-111111111111", .fullpath = "/a.txt"}));
        files.insert("22222222-2222-4222-8222-222222222222",
                     UploadingFile({.reqId = "22222222-2222-4222-8222-222222222222",
                                    .fullpath = "/b.txt",
                                    .encryptionCorrespondingPubkey = ownKey}));
        container.read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(std::move(files)));
    }
};

Client* client = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(checkLine);
    static Client made;
    client = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    client->followTwoUploads();
    client->container.read(wsProvider)
        .handleFrame(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
