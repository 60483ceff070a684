#pragma once

// Opening a web page, a mail message or a file with the system's default application.

#include "platform/provider.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace vandrel {

// The address of a new mail message to address with the subject filled in; the subject is
// percent-encoded, so no text of it can add recipients or other fields.
QUrl mailtoUrl(const QString& address, const QString& subject);

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Each gives false when the system has nothing that can open it.
    virtual bool openUrl(const QUrl& url) = 0;
    bool openMail(const QString& address, const QString& subject) { return openUrl(mailtoUrl(address, subject)); }
    bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

// Keeps what it was asked to open, and answers `opens`.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return opens;
    }

    QList<QUrl> opened;
    bool opens = true;
};

inline const Provider<UrlLauncher> urlLauncherProvider{
    [](Reader) -> std::unique_ptr<UrlLauncher> { return std::make_unique<DesktopUrlLauncher>(); }};

} // namespace vandrel
