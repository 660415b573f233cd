#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace kelmora::chm {

// Read-only access to the objects stored in one compiled help file. The file is opened here,
// read-only, and parsed by the help-file reader process (help_reader.h), which gets only the
// open descriptor: a damaged file can crash or hang that process, never this one. Object paths
// are the format's: UTF-8, starting with '/'.
class ChmArchive {
public:
    enum class Status { Ok, Missing, Corrupt };
    struct Object {
        Status status = Status::Missing;
        QByteArray data;
    };

    // No object larger than this is read: a few hundred kilobytes of compressed data can
    // expand to hundreds of megabytes.
    static constexpr quint64 kMaxObject = 16ull * 1024 * 1024;

    // Opens the help file at `path`; null when it is not an existing regular file, or not a
    // help file the reader can make sense of, or the reader failed on it.
    static std::unique_ptr<ChmArchive> Open(const QString& path);
    // The same for a path given as the file system's bytes, which need not be UTF-8.
    static std::unique_ptr<ChmArchive> OpenNative(const QByteArray& nativePath);

    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // The whole object at `objectPath`. Missing when the file has no such object (or it is a
    // folder), Corrupt when its data cannot be read in full, is larger than kMaxObject, or the
    // reader failed on it.
    Object Read(const QByteArray& objectPath) const;

    // The topic the file opens on, e.g. "/topics/start.htm" or "/a.htm#intro": the start page
    // named in the file's system data when the file holds it, else the first web page in the
    // file's directory order (which the format keeps sorted by name). Empty when there is none.
    QByteArray DefaultTopic() const;

    // The paths of the ordinary objects the file stores (its pages, images, stylesheets, contents
    // and index; not the format's own internal objects, nor folders), in the file's directory
    // order. Empty when the reader failed on it.
    QList<QByteArray> List() const;

private:
    explicit ChmArchive(int fd);

    QByteArray StartPageFromSystemData() const;
    QByteArray FirstWebPage() const;
    bool Contains(const QByteArray& objectPath) const;
    const QList<QByteArray>& Listing() const;

    int fd_ = -1;
    mutable bool listed_ = false;
    mutable QList<QByteArray> listing_;
};

} // namespace kelmora::chm
