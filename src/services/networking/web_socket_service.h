#pragma once

#include "platform/clock.h"
#include "platform/provider.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QWebSocket>

#include <memory>

namespace vandrel {

// One WebSocket to the backend while an account is unlocked; applies the upload results and
// shared-vault files it reports to the file list.
class WebSocketService : public QObject {
    Q_OBJECT
public:
    explicit WebSocketService(Reader read) : read_(read) {}

    // Connects and starts handling messages, once until disconnect(). Waits for a disconnect
    // still under way first, so that it is not taken for a live connection.
    QCoro::Task<> init();
    // Stops handling, closes the connection and allows a later init().
    QCoro::Task<> disconnect();
    bool initialized() const { return initialized_; }
    // Applies one text message of the backend; one that is not JSON, or not a message this
    // client knows, is logged by its request id and dropped. The channel calls it for every message.
    void handleFrame(const QString& text);

private:
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    // StateError "Not unlocked" when no account is unlocked.
    void connectToBackend();
    void reconnectToBackend();
    void endOfStream(QWebSocket* channel);
    void handleMessage(Json message);

    Reader read_;
    bool initialized_ = false;
    std::unique_ptr<QWebSocket, DeleteLater> channel_;
    std::unique_ptr<OneShotTimer> reconnectTimer_;
    int pendingDisconnects_ = 0;
    ChangeNotifier disconnectsDone_;
};

inline const Provider<WebSocketService> wsProvider{
    [](Reader read) { return std::make_unique<WebSocketService>(read); }};

} // namespace vandrel
