#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vandrel {

// The body of the register prompt shown to a logged-out user who tries to store a file.
inline const QString kRegisterPromptPrivateKeyBody =
    QStringLiteral("Register to create your private key that only YOU can use to access your files.");

// The register prompt ("RegisterModal") as a bottom sheet: the shell fills this; `context` is
// the screen that asked, or null.
class RegisterPrompt {
public:
    virtual ~RegisterPrompt() = default;
    // Completes when the sheet has closed, whatever the user did in it.
    virtual QCoro::Task<> show(QObject* context, QString body) = 0;
};

// Without a shell there is nobody to register: the prompt closes at once.
class NoRegisterPrompt final : public RegisterPrompt {
public:
    QCoro::Task<> show(QObject*, QString) override { co_return; }
};

class RecordingRegisterPrompt final : public RegisterPrompt {
public:
    QCoro::Task<> show(QObject*, QString body) override
    {
        bodies.append(body);
        co_return;
    }
    QStringList bodies;
};

inline const Provider<RegisterPrompt> registerPromptProvider{
    [](Reader) -> std::unique_ptr<RegisterPrompt> { return std::make_unique<NoRegisterPrompt>(); }};

} // namespace vandrel
