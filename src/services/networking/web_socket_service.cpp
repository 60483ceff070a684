#include "services/networking/web_socket_service.h"

#include "constants.h"
#include "models/ipfs_file.h"
#include "services/networking/answer_limits.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "utils/crypto.h"

#include <QCoroSignal>
#include <QDebug>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>

namespace vandrel {

namespace {

// The record of an upload this client is still following: processing or uploading under reqId.
std::optional<IpfsFile> followedUpload(Reader read, const QString& reqId)
{
    const std::optional<IpfsFile> file = read(ipfsFileProvider).record(reqId);
    return file && isIpfsFileLoading(*file) ? file : std::nullopt;
}

// The message's clear path: its encrypted path under the phrase, the hash labelling the legacy IV.
QString decryptedPath(const JsonFields& fields, const QString& phrase)
{
    return decryptStringLegacy(fields.text("encryptedFilepath"), phrase, fields.text("hash"));
}

UploadedFile uploadedWithPath(const Json& message, const QString& fullpath)
{
    return UploadedFile::fromJson(message).copyWith({.fullpath = fullpath});
}

} // namespace

QCoro::Task<> WebSocketService::init()
{
    QPointer<WebSocketService> self(this);
    while (self && self->pendingDisconnects_ > 0) co_await qCoro(&self->disconnectsDone_, &ChangeNotifier::changed);
    if (!self || self->initialized_) co_return;
    self->initialized_ = true;
    try {
        self->connectToBackend();
    } catch (...) {
        // Nothing is connected, so a later init must be able to try again.
        self->initialized_ = false;
        throw;
    }
}

QCoro::Task<> WebSocketService::disconnect()
{
    QPointer<WebSocketService> self(this);
    ++pendingDisconnects_;
    // A reconnect still waiting would open a channel beside the one the next init opens.
    reconnectTimer_.reset();
    if (auto channel = std::move(channel_)) {
        // Stop hearing the channel before closing it, so its end is not taken for a lost one.
        QObject::disconnect(channel.get(), nullptr, this, nullptr);
        channel->close();
        // Done once the channel is gone: a later init never has two alive.
        ChangeNotifier gone;
        QObject::connect(channel.get(), &QObject::destroyed, &gone, [&gone] { emit gone.changed(); });
        channel.reset();
        co_await qCoro(&gone, &ChangeNotifier::changed);
    }
    if (!self) co_return;
    initialized_ = false;
    --pendingDisconnects_;
    if (pendingDisconnects_ == 0) emit disconnectsDone_.changed();
}

void WebSocketService::connectToBackend()
{
    const UnlockedUserAuth account = read_(userAuthProvider).asUnlockedUserAuth();
    QNetworkRequest request{QUrl(kEndpoints().websocket)};
    request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + account.token()).toUtf8());

    channel_.reset(new QWebSocket());
    QWebSocket* channel = channel_.get();
    // Qt checks a frame's length before it reads the frame: a longer one closes the channel.
    const auto limit = quint64(read_(answerLimitsProvider).webSocketMessageBytes);
    channel->setMaxAllowedIncomingFrameSize(limit);
    channel->setMaxAllowedIncomingMessageSize(limit);
    connect(channel, &QWebSocket::textMessageReceived, this, &WebSocketService::handleFrame);
    connect(channel, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& frame) {
        qWarning().noquote() << "Dropped a binary frame of" << frame.size() << "bytes";
    });
    // A failed connect may show only as an error and a change of state, never as a
    // disconnection: reaching the unconnected state is the end of the channel, whichever way.
    connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, channel] {
        qWarning().noquote() << "WebSocket error:" << channel->errorString();
        if (channel->state() == QAbstractSocket::UnconnectedState) endOfStream(channel);
    });
    connect(channel, &QWebSocket::stateChanged, this, [this, channel](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) endOfStream(channel);
    });
    channel->open(request);
}

void WebSocketService::endOfStream(QWebSocket* channel)
{
    if (channel != channel_.get()) return;
    // Once per channel: nothing it reports later counts.
    QObject::disconnect(channel, nullptr, this, nullptr);
    reconnectToBackend();
}

void WebSocketService::reconnectToBackend()
{
    if (!read_(userAuthProvider).isUnlocked()) return;
    const auto delay = std::chrono::seconds(10 + QRandomGenerator::system()->bounded(10));
    reconnectTimer_ = read_(clockProvider).singleShot(delay, [this] {
        try {
            connectToBackend();
        } catch (const std::exception& e) {
            qWarning().noquote() << "WebSocket reconnect failed:" << e.what();
        }
    });
}

void WebSocketService::handleFrame(const QString& text)
{
    // Named by its request id, never by its content: a result holds the record of a user's file.
    QString name = QStringLiteral("of %1 characters").arg(text.size());
    try {
        Json message = parseJsonObject(text);
        if (const auto reqId = message.find("reqId"); reqId != message.end() && reqId->is_string())
            name = QStringLiteral("for ") + logExcerpt(QString::fromStdString(reqId->get<std::string>()));
        handleMessage(std::move(message));
    } catch (const std::exception& e) {
        qWarning().noquote() << "Dropped WebSocket message" << name << "-" << e.what();
    }
}

void WebSocketService::handleMessage(Json message)
{
    const JsonFields fields(message, u"WebSocket message");
    const Json* error = fields.find("error");
    if (!fields.find("reqId")) {
        if (!error || *error != Json("unpin failure"))
            qWarning().noquote() << QStringLiteral("Did not process message ") + logExcerpt(jsonText(message));
        return;
    }
    const std::optional<IpfsFile> followed = followedUpload(read_, fields.text("reqId"));
    const bool shared = fields.optionalBool("shared").value_or(false);
    IpfsFileNotifier& files = read_(ipfsFileProvider);

    if (!followed && !shared && !error) {
        // An upload of this account made elsewhere: its path is known only encrypted. (Its
        // failure is only reported below: a failed upload must not be listed as stored.)
        const UnlockedUserAuth account = read_(userAuthProvider).asUnlockedUserAuth();
        files.updateFile(uploadedWithPath(message, decryptedPath(fields, account.dek())));
        return;
    }
    if (shared && !error) {
        const auto vault =
            read_(sharedVaultProvider).getSharedVaultByPublicKey(fields.text("encryptionCorrespondingPubkey"));
        if (vault) {
            message["fullpath"] = jsonOf(decryptedPath(fields, vault->mnemonic()));
            IpfsFileNotifier::updateSharedVaultsFiles(read_, {UploadedFile::fromJson(message)});
            return;
        }
        qWarning().noquote() << "Ignoring shared vault update on unknown shared vault";
    }
    if (error) {
        // The request id, not the record: the record holds the file's local path.
        qWarning().noquote() << QStringLiteral("Failed TX ") + (followed ? followed->reqId() : QStringLiteral("null"));
        if (!followed) return;
        const auto* uploading = std::get_if<UploadingFile>(&followed->variant());
        if (!uploading) throw StateError(QStringLiteral("Not Implemented"));
        files.updateFile(FailedUpload(uploading->fields()));
        return;
    }
    files.updateFile(uploadedWithPath(message, followed ? followed->fullpath() : QString()));
}

} // namespace vandrel
