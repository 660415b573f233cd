#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct chmFile;
struct chmUnitInfo;

namespace kelmora::chm {

// Read-only access to the objects stored in one compiled help file. Wraps a chmlib handle and
// closes it when the archive goes away. Object paths are chmlib's: UTF-8, starting with '/'.
class ChmArchive {
public:
    enum class Status { Ok, Missing, Corrupt };
    struct Object {
        Status status = Status::Missing;
        QByteArray data;
    };

    // Opens the help file at `path`; null when it is not an existing regular file or chmlib
    // cannot make sense of its headers.
    static std::unique_ptr<ChmArchive> Open(const QString& path);

    // The whole object at `objectPath`. Missing when the file has no such object (or it is a
    // folder), Corrupt when its data cannot be read in full.
    Object Read(const QByteArray& objectPath) const;

    // The topic the file opens on, e.g. "/topics/start.htm" or "/a.htm#intro": the start page
    // named in the file's system data when the file holds it, else the first web page in the
    // file's directory order (which the format keeps sorted by name). Empty when there is none.
    QByteArray DefaultTopic() const;

    // The paths of the ordinary objects the file stores (its pages, images, stylesheets, contents
    // and index; not the format's own internal objects, nor folders), in the file's directory
    // order. A damaged directory yields what could be read of it.
    QList<QByteArray> List() const;

private:
    struct Closer {
        void operator()(chmFile* file) const;
    };

    ChmArchive(chmFile* file, qint64 fileSize);

    QByteArray StartPageFromSystemData() const;
    QByteArray FirstWebPage() const;
    bool Contains(const QByteArray& objectPath) const;
    bool Resolve(const QByteArray& objectPath, chmUnitInfo* info) const;

    std::unique_ptr<chmFile, Closer> file_;
    qint64 fileSize_ = 0;
};

} // namespace kelmora::chm
