#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vandrel {

// The analytics platform's client. Events only reach it on phones; desktops never call it.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    // Starts the platform's initialisation; completes when it is ready.
    virtual QCoro::Task<> initialize() = 0;
    // Taken by value: a client that waits must not read its caller's temporaries.
    virtual QCoro::Task<> logEvent(QString name, QVariantMap parameters = {}) = 0;
};

// Desktops have no analytics platform: initialising and logging do nothing.
class DesktopAnalyticsClient final : public AnalyticsClient {
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> logEvent(QString, QVariantMap) override { co_return; }
};

// Keeps every event it is handed, for tests.
class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    QCoro::Task<> initialize() override
    {
        ++initializations;
        co_return;
    }
    QCoro::Task<> logEvent(QString name, QVariantMap parameters) override
    {
        events << name;
        eventParameters << parameters;
        co_return;
    }
    QStringList events;
    QList<QVariantMap> eventParameters; // one per event, in the same order
    int initializations = 0;
};

} // namespace vandrel
