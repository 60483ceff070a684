#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace vandrel {

// The chooser's answer: one entry per chosen file, whose path the platform may not give.
using PickedPaths = QList<std::optional<QString>>;

// The platform's file chooser. The desktop one needs widgets, so the shell registers it.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Opens the chooser with several files allowed and every file type. Nothing when it is
    // closed without a choice; FileSystemError or PlatformException when it cannot be used.
    virtual QCoro::Task<std::optional<PickedPaths>> pickFiles() = 0;
};

// What a build without a shell has: no chooser at all.
class UnavailableFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedPaths>> pickFiles() override;
};

// A chooser that is told its next answers, in order; one with no answer left is closed
// without a choice. While held, an open chooser waits for release().
class ScriptedFilePicker final : public QObject, public FilePicker {
    Q_OBJECT
public:
    void setNextFiles(PickedPaths files) { answers_.append({std::move(files), nullptr}); }
    void setNextCancel() { answers_.append({std::nullopt, nullptr}); }
    template <typename E>
    void setNextFailure(E failure)
    {
        answers_.append({std::nullopt, std::make_exception_ptr(std::move(failure))});
    }

    void setHeld(bool held) { held_ = held; }
    void release() { emit released(); }

    int openCount() const { return openCount_; }
    bool isOpen() const { return open_; }

    QCoro::Task<std::optional<PickedPaths>> pickFiles() override;

signals:
    void released();

private:
    struct Answer {
        std::optional<PickedPaths> files;
        std::exception_ptr failure;
    };
    QList<Answer> answers_;
    bool held_ = false;
    bool open_ = false;
    int openCount_ = 0;
};

inline const Provider<FilePicker> filePickerPackageProvider{
    [](Reader) -> std::unique_ptr<FilePicker> { return std::make_unique<UnavailableFilePicker>(); }};

} // namespace vandrel
