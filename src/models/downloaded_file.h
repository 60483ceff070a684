#pragma once

// The state of the local decrypted copy of one stored file.

#include "models/record_support.h"
#include "models/union.h"

namespace vandrel {

// The decrypted copy exists: `DownloadedFile(file)` of the download state.
class DownloadedCopy {
public:
    // file: the path of the local file that holds the decrypted copy.
    explicit DownloadedCopy(QString file) : file_(std::move(file)) {}
    const QString& file() const { return file_; }
    QString toString() const { return recordText(u"DownloadedFile", {{u"file", file_}}); }
    bool operator==(const DownloadedCopy&) const = default;

private:
    QString file_;
};
inline size_t qHash(const DownloadedCopy& copy, size_t seed = 0)
{
    return qHash(copy.file(), seed);
}

struct NotDownloaded : FieldlessRecord<NotDownloaded> {
    static constexpr QStringView text = u"DownloadedFile.notDownloaded()";
};
struct Loading : FieldlessRecord<Loading> {
    static constexpr QStringView text = u"DownloadedFile.loading()";
};
struct Downloading : FieldlessRecord<Downloading> {
    static constexpr QStringView text = u"DownloadedFile.downloading()";
};

class DownloadedFile : public Union<DownloadedCopy, NotDownloaded, Loading, Downloading> {
public:
    using Union::Union;

    static DownloadedFile notDownloaded() { return NotDownloaded(); }
    static DownloadedFile loading() { return Loading(); }
    static DownloadedFile downloading() { return Downloading(); }

    template <typename R>
    struct Handlers {
        std::function<R(const DownloadedCopy&)> downloaded{};
        std::function<R(const NotDownloaded&)> notDownloaded{};
        std::function<R(const Loading&)> loading{};
        std::function<R(const Downloading&)> downloading{};
    };
    // map(downloaded, notDownloaded, loading, downloading) comes from Union.
    template <typename R>
    R maybeMap(const Handlers<R>& handlers, const std::function<R()>& orElse) const
    {
        return maybeMapWith<R>({handlers.downloaded, handlers.notDownloaded, handlers.loading, handlers.downloading},
                               orElse);
    }
};

} // namespace vandrel
