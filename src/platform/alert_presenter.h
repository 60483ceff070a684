#pragma once

#include "platform/provider.h"

#include <QDebug>
#include <QList>
#include <QObject>
#include <QString>

namespace vandrel {

// How services that have no screen of their own show a message: the shell fills this with its
// alert dialog; `context` is the screen that asked, or null.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Opens a message alert with an "OK" button and returns at once.
    virtual void showAlert(QObject* context, const QString& title, const QString& body) = 0;
};

// Without a shell the message goes to the console.
class ConsoleAlertPresenter final : public AlertPresenter {
public:
    void showAlert(QObject*, const QString& title, const QString& body) override
    {
        qWarning().noquote() << title + QStringLiteral(": ") + body;
    }
};

class RecordingAlertPresenter final : public AlertPresenter {
public:
    struct Alert {
        QString title;
        QString body;
        bool operator==(const Alert&) const = default;
    };
    void showAlert(QObject*, const QString& title, const QString& body) override { alerts.append({title, body}); }
    QList<Alert> alerts;
};

inline const Provider<AlertPresenter> alertPresenterProvider{
    [](Reader) -> std::unique_ptr<AlertPresenter> { return std::make_unique<ConsoleAlertPresenter>(); }};

} // namespace vandrel
