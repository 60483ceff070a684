/*
 * Declares the phones' push-message service: it is initialized, asked for permission, and given
 * handlers for messages arriving in the foreground or background, each receiving the message's
 * data map. NoPushMessaging does nothing: initialize finishes at once and permission always
 * reports false.
 */
#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>

namespace vandrel {

struct PushMessage {
    QVariantMap data;
};

// The phones' push-message service. Desktops have none; start-up only uses it on phones.
class PushMessaging {
public:
    using Handler = std::function<void(const PushMessage&)>;
    virtual ~PushMessaging() = default;
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual void onForegroundMessage(Handler handler) = 0;
    virtual void onBackgroundMessage(Handler handler) = 0;
};

class NoPushMessaging final : public PushMessaging {
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<bool> requestPermission() override { co_return false; }
    void onForegroundMessage(Handler) override {}
    void onBackgroundMessage(Handler) override {}
};

// Ignores the Reader and always builds NoPushMessaging.
inline const Provider<PushMessaging> pushMessagingProvider{
    [](Reader) -> std::unique_ptr<PushMessaging> { return std::make_unique<NoPushMessaging>(); }};

} // namespace vandrel
