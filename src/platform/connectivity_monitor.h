#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace vandrel {

// The kinds of connection the platform reports; only None means offline.
enum class ConnectivityResult { None, Wifi, Ethernet, Mobile, Other };

inline bool isOnline(ConnectivityResult result)
{
    return result != ConnectivityResult::None;
}

// The platform's connectivity monitor: the current kind on request, and every change.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    virtual QCoro::Task<ConnectivityResult> checkConnectivity() = 0;

signals:
    void connectivityChanged(vandrel::ConnectivityResult result);
};

// Qt's network information where a backend for it loads; without one the device counts as
// connected by an unknown kind, so nothing is refused as offline.
class QtConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    QtConnectivityMonitor();
    QCoro::Task<ConnectivityResult> checkConnectivity() override;

private:
    ConnectivityResult current() const;
};

// Reports what a test sets.
class FakeConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit FakeConnectivityMonitor(ConnectivityResult current = ConnectivityResult::Wifi) : current_(current) {}

    QCoro::Task<ConnectivityResult> checkConnectivity() override;
    // Changes the kind and reports the change.
    void report(ConnectivityResult result)
    {
        current_ = result;
        emit connectivityChanged(result);
    }
    void failNextCheck(QString message) { failure_ = std::move(message); }
    // While held, a check waits for release() before it answers.
    void setHeld(bool held) { held_ = held; }
    void release() { emit released(); }
    int checks() const { return checks_; }

signals:
    void released();

private:
    ConnectivityResult current_;
    std::optional<QString> failure_;
    bool held_ = false;
    int checks_ = 0;
};

inline const Provider<ConnectivityMonitor> connectivityPackageProvider{
    [](Reader) -> std::unique_ptr<ConnectivityMonitor> { return std::make_unique<QtConnectivityMonitor>(); }};

} // namespace vandrel
