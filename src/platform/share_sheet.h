#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace vandrel {

// The operating system's share sheet.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> shareText(const QString& text) = 0;
    virtual QCoro::Task<> shareFiles(const QStringList& paths) = 0;
    // Whether a shared text lands on the clipboard instead of in a sheet the user sees, so
    // that the caller tells the user it was copied.
    virtual bool copiesText() const { return false; }
};

// Desktops have no share sheet: a text goes to the clipboard, a file is shown in its folder
// by the system's file manager, so the user can pass either on.
class DesktopShareSheet final : public ShareSheet {
public:
    QCoro::Task<> shareText(const QString& text) override;
    QCoro::Task<> shareFiles(const QStringList& paths) override;
    bool copiesText() const override { return true; }
};

class RecordingShareSheet final : public ShareSheet {
public:
    QCoro::Task<> shareText(const QString& text) override
    {
        texts << text;
        co_return;
    }
    QCoro::Task<> shareFiles(const QStringList& paths) override
    {
        files << paths;
        co_return;
    }
    bool copiesText() const override { return copies; }
    QStringList texts;
    QList<QStringList> files;
    bool copies = false; // as the desktop's sheet, which copies, when set
};

} // namespace vandrel
