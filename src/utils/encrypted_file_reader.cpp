/*
 * Builds encryptFile's current form of a file on demand. readData takes the plain contents from
 * file_ at position_, adds the plain digest-and-padding tail_, XORs cipher_'s keystream over
 * everything before the tail's end, then appends the IV unencrypted. open and seek set position_,
 * file_ and the keystream offset together, and each read advances them. A failure sets failure_,
 * and every read then returns -1 until open runs again.
 */
#include "utils/encrypted_file_reader.h"

#include "utils/bytes.h"

#include <algorithm>
#include <cstring>

namespace vandrel {

EncryptedFileReader::EncryptedFileReader(QString path, const QString& dek, const QString& ivText, ContentDigest content,
                                         QObject* parent)
    : QIODevice(parent), file_(std::move(path)), cipher_(detail::keyOf(dek), detail::ivOf(ivText)),
      tail_(detail::protectedTail(content.sha256, content.size)), iv_(detail::ivOf(ivText)), contentSize_(content.size)
{}

bool EncryptedFileReader::open(OpenMode mode)
{
    if ((mode & ReadWrite) != ReadOnly) return false;
    // A reopen clears an earlier failure, which would otherwise keep readData at -1.
    failure_.reset();
    if (!file_.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot open %1: %2").arg(file_.fileName(), file_.errorString()));
        return false;
    }
    if (file_.size() != contentSize_) {
        fail(QStringLiteral("%1 changed after it was hashed: upload it again").arg(file_.fileName()));
        file_.close();
        return false;
    }
    position_ = 0;
    cipher_.seek(0);
    // Unbuffered keeps QIODevice's position equal to position_, so its seeks and reads stay in
    // step.
    return QIODevice::open(ReadOnly | Unbuffered);
}

void EncryptedFileReader::close()
{
    QIODevice::close();
    file_.close();
}

qint64 EncryptedFileReader::size() const
{
    return contentSize_ + tail_.size() + iv_.size();
}

bool EncryptedFileReader::seek(qint64 pos)
{
    if (pos < 0 || pos > size() || !QIODevice::seek(pos)) return false;
    // Positions in the tail or IV read nothing from the file, so only content positions need a
    // file seek.
    if (pos < contentSize_ && !file_.seek(pos))
        return fail(QStringLiteral("Cannot read %1: %2").arg(file_.fileName(), file_.errorString()));
    position_ = pos;
    // The keystream stops at the tail's end because the IV is sent unencrypted.
    cipher_.seek(std::min(pos, contentSize_ + tail_.size()));
    return true;
}

bool EncryptedFileReader::fail(const QString& why)
{
    failure_ = why;
    setErrorString(why);
    return false;
}

qint64 EncryptedFileReader::readContents(char* data, qint64 maxSize)
{
    const qint64 wanted = std::min(maxSize, contentSize_ - position_);
    qint64 got = 0;
    while (got < wanted) {
        const qint64 read = file_.read(data + got, wanted - got);
        if (read < 0) {
            fail(QStringLiteral("Cannot read %1: %2").arg(file_.fileName(), file_.errorString()));
            return -1;
        }
        // A zero read means the file ended early, which the check below treats as a change.
        if (read == 0) break;
        got += read;
    }
    // Shorter or longer than what was hashed: the digest and the length sent would not match.
    if (got < wanted || (position_ + got == contentSize_ && file_.size() != contentSize_)) {
        fail(QStringLiteral("%1 changed after it was hashed: upload it again").arg(file_.fileName()));
        return -1;
    }
    return got;
}

qint64 EncryptedFileReader::readData(char* data, qint64 maxSize)
{
    if (failure_) return -1;
    qint64 given = 0;
    if (position_ < contentSize_) {
        given = readContents(data, maxSize);
        if (given < 0) return -1;
    }
    const qint64 tailEnd = contentSize_ + tail_.size();
    // Copies from the tail only when the contents are used up and the read has not yet passed the
    // tail.
    if (given < maxSize && position_ + given >= contentSize_ && position_ + given < tailEnd) {
        const qint64 from = position_ + given - contentSize_;
        const qint64 n = std::min(maxSize - given, tail_.size() - from);
        std::memcpy(data + given, tail_.constData() + from, size_t(n));
        given += n;
    }
    // Encrypts just the bytes before tailEnd: with tailEnd 144, a read of 10 at position 140
    // covers 4 bytes, and the 6 that follow are IV.
    cipher_.apply(data, std::min(position_ + given, tailEnd) - std::min(position_, tailEnd));
    if (given < maxSize && position_ + given >= tailEnd) {
        const qint64 from = position_ + given - tailEnd;
        const qint64 n = std::min(maxSize - given, iv_.size() - from);
        std::memcpy(data + given, iv_.constData() + from, size_t(n));
        given += n;
    }
    position_ += given;
    return given;
}

} // namespace vandrel
