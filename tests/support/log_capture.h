/*
 * Records console messages by installing a Qt message handler on construction and restoring the
 * previous one on destruction. The static current() pointer is how the free-standing handler
 * reaches the live instance. Each message is kept in lines_ and then forwarded to the handler that
 * was active before.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vandrel::test {

// Collects every console line while it lives, and still passes each one on.
class LogCapture {
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        // Clearing the pointer turns handle into a no-op if it is still called after this capture
        // is gone.
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    bool contains(const QString& part) const
    {
        for (const QString& line : lines_)
            if (line.contains(part)) return true;
        return false;
    }
    void clear() { lines_.clear(); }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        // Messages that arrive while no capture is live are neither stored nor forwarded.
        if (!capture) return;
        capture->lines_.append(message);
        if (capture->previous_) capture->previous_(type, context, message);
    }

    QtMessageHandler previous_;
    QStringList lines_;
};

} // namespace vandrel::test
