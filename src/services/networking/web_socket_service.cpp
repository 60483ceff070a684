#include "services/networking/web_socket_service.h"

#include "constants.h"
#include "services/networking/answer_limits.h"
#include "services/service_bindings.h"

#include <QCoroSignal>
#include <QDebug>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>

namespace vandrel {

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
    const UnlockedUserAuth account = requireUnlockedAccount(read_);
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
    if (!read_(unlockedAccountProvider)()) return;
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
        const Json message = parseJsonObject(text);
        if (const auto reqId = message.find("reqId"); reqId != message.end() && reqId->is_string())
            name = QStringLiteral("for ") + logExcerpt(QString::fromStdString(reqId->get<std::string>()));
        onMessage_(message);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Dropped WebSocket message" << name << "-" << e.what();
    }
}

} // namespace vandrel
