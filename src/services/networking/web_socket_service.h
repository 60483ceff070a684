#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QObject>

namespace vandrel {

// One WebSocket to the backend while an account is unlocked; applies the upload results and
// shared-vault files it reports to the file list.
class WebSocketService : public QObject {
    Q_OBJECT
public:
    explicit WebSocketService(Reader read) : read_(read) {}

    // Connects and starts handling messages, once until disconnect().
    QCoro::Task<> init();
    // Stops handling, closes the connection and allows a later init().
    QCoro::Task<> disconnect();
    bool initialized() const { return initialized_; }

private:
    Reader read_;
    bool initialized_ = false;
};

inline const Provider<WebSocketService> wsProvider{[](Reader read) { return std::make_unique<WebSocketService>(read); }};

} // namespace vandrel
