#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace vandrel {

// The analytics platform's client. Events only reach it on phones; desktops never call it.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    // Starts the platform's initialisation; completes when it is ready.
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> logEvent(const QString& name) = 0;
};

// Desktops have no analytics platform: initialising and logging do nothing.
class DesktopAnalyticsClient final : public AnalyticsClient {
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> logEvent(const QString&) override { co_return; }
};

// Keeps every event it is handed, for tests.
class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    QCoro::Task<> initialize() override
    {
        ++initializations;
        co_return;
    }
    QCoro::Task<> logEvent(const QString& name) override
    {
        events << name;
        co_return;
    }
    QStringList events;
    int initializations = 0;
};

} // namespace vandrel
