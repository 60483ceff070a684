#pragma once

#include "platform/push_messaging.h"

#include <QCoroTask>
#include <QString>

namespace vandrel {

// What a received push message yields: nothing is shown or stored for it.
struct PushNotification {
    bool operator==(const PushNotification&) const = default;
    QString toString() const { return QStringLiteral("PushNotification()"); }
};

inline QCoro::Task<PushNotification> firebaseMessagingMessageHandler(PushMessage)
{
    co_return PushNotification{};
}
inline QCoro::Task<PushNotification> firebaseMessagingBackgroundHandler(PushMessage)
{
    co_return PushNotification{};
}

} // namespace vandrel
