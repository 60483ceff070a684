#pragma once

#include "platform/clock.h"
#include "platform/deleted_later.h"
#include "platform/provider.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QWebSocket>

#include <functional>
#include <memory>

namespace vandrel {

// One WebSocket to the backend while an account is unlocked; hands each message it reads (upload
// results, shared-vault files) to the handler it was given.
class WebSocketService : public QObject {
    Q_OBJECT
public:
    // Applies one decoded message; a failure is logged and the message dropped.
    using MessageHandler = std::function<void(const Json& message)>;

    WebSocketService(Reader read, MessageHandler onMessage) : read_(read), onMessage_(std::move(onMessage)) {}

    // Connects and starts handling messages, once until disconnect(). Waits for a disconnect
    // still under way first, so that it is not taken for a live connection.
    QCoro::Task<> init();
    // Stops handling, closes the connection and allows a later init().
    QCoro::Task<> disconnect();
    bool initialized() const { return initialized_; }
    // Decodes one text message of the backend and hands it on; one that is not a JSON map, or
    // that the handler refuses, is logged by its request id and dropped. The channel calls it
    // for every message.
    void handleFrame(const QString& text);

private:
    // StateError "Not unlocked" when no account is unlocked.
    void connectToBackend();
    void reconnectToBackend();
    void endOfStream(QWebSocket* channel);

    Reader read_;
    MessageHandler onMessage_;
    bool initialized_ = false;
    DeletedLater<QWebSocket> channel_;
    std::unique_ptr<OneShotTimer> reconnectTimer_;
    int pendingDisconnects_ = 0;
    ChangeNotifier disconnectsDone_;
};

// Supplied by the state layer, which knows who applies the messages.
extern const Provider<WebSocketService> wsProvider;

} // namespace vandrel
