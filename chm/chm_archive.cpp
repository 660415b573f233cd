#include "chm/chm_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <chm_lib.h>

namespace kelmora::chm {
namespace {

// Objects of the compressed section may legitimately be larger than the file holding them, so
// their declared length cannot be checked against the file size; this ceiling bounds what a
// garbage length can make us read.
constexpr quint64 kMaxCompressedObject = 256ull * 1024 * 1024;
constexpr qint64 kReadChunk = 64 * 1024;

// Record code of the default topic in the file's system data.
constexpr quint16 kDefaultTopicCode = 2;

// `text` up to its first `separator`, or all of it.
QByteArray UpTo(const QByteArray& text, char separator) {
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.first(at);
}

bool IsWebPage(const QByteArray& objectPath) {
    const QByteArray lower = objectPath.toLower();
    return lower.endsWith(".htm") || lower.endsWith(".html");
}

// Topics named by the file itself may lack the leading slash or use backslashes.
QByteArray NormalizedTopic(QByteArray topic) {
    topic.replace('\\', '/');
    if (!topic.isEmpty() && !topic.startsWith('/')) {
        topic.prepend('/');
    }
    return topic;
}

struct FirstPageSearch {
    QByteArray found;
    quint64 visited = 0;
    quint64 maxVisits = 0;
};

// Stops at the first ordinary file that is a web page. A corrupt directory can chain its
// listing pages into a loop, so the number of entries visited is bounded as well.
int FindFirstPage(chmFile*, chmUnitInfo* info, void* context) {
    auto* search = static_cast<FirstPageSearch*>(context);
    if (++search->visited > search->maxVisits) {
        return CHM_ENUMERATOR_FAILURE;
    }
    const bool ordinaryFile =
        (info->flags & CHM_ENUMERATE_NORMAL) && (info->flags & CHM_ENUMERATE_FILES);
    const QByteArray path(info->path, qstrnlen(info->path, CHM_MAX_PATHLEN));
    if (ordinaryFile && IsWebPage(path)) {
        search->found = path;
        return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
}

struct Listing {
    QList<QByteArray> paths;
    quint64 visited = 0;
    quint64 maxVisits = 0;
};

int CollectObject(chmFile*, chmUnitInfo* info, void* context) {
    auto* listing = static_cast<Listing*>(context);
    if (++listing->visited > listing->maxVisits) {
        return CHM_ENUMERATOR_FAILURE;
    }
    if ((info->flags & CHM_ENUMERATE_NORMAL) && (info->flags & CHM_ENUMERATE_FILES)) {
        listing->paths.append(QByteArray(info->path, qstrnlen(info->path, CHM_MAX_PATHLEN)));
    }
    return CHM_ENUMERATOR_CONTINUE;
}

} // namespace

void ChmArchive::Closer::operator()(chmFile* file) const {
    chm_close(file);
}

ChmArchive::ChmArchive(chmFile* file, qint64 fileSize) : file_(file), fileSize_(fileSize) {}

std::unique_ptr<ChmArchive> ChmArchive::Open(const QString& path) {
    // chmlib opens whatever it is given; a folder, device or pipe must never reach it.
    const QFileInfo info(path);
    if (!info.isFile()) {
        return nullptr;
    }
    chmFile* file = chm_open(QFile::encodeName(info.absoluteFilePath()).constData());
    if (file == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ChmArchive>(new ChmArchive(file, info.size()));
}

ChmArchive::Object ChmArchive::Read(const QByteArray& objectPath) const {
    chmUnitInfo info{};
    if (!Resolve(objectPath, &info)) {
        return {Status::Missing, {}};
    }
    // The declared length comes from the file's directory and may be garbage. Uncompressed data
    // must fit inside the file. Reading in chunks keeps memory to what chmlib actually yields.
    const quint64 limit =
        info.space == CHM_UNCOMPRESSED ? quint64(fileSize_) : kMaxCompressedObject;
    if (info.length > limit) {
        return {Status::Corrupt, {}};
    }
    QByteArray data;
    while (quint64(data.size()) < info.length) {
        const qsizetype done = data.size();
        const qint64 wanted = qint64(qMin<quint64>(kReadChunk, info.length - done));
        data.resize(done + wanted);
        const LONGINT64 got = chm_retrieve_object(
            file_.get(), &info, reinterpret_cast<unsigned char*>(data.data() + done),
            LONGUINT64(done), wanted);
        if (got <= 0 || got > wanted) {
            return {Status::Corrupt, {}};
        }
        data.resize(done + got);
    }
    return {Status::Ok, data};
}

QByteArray ChmArchive::DefaultTopic() const {
    const QByteArray named = StartPageFromSystemData();
    const QByteArray namedPath = UpTo(named, '#');
    if (!namedPath.isEmpty() && Contains(namedPath)) {
        return named;
    }
    return FirstWebPage();
}

QByteArray ChmArchive::StartPageFromSystemData() const {
    const Object system = Read("/#SYSTEM");
    if (system.status != Status::Ok) {
        return {};
    }
    // A 32-bit version, then records of a 16-bit code, a 16-bit length and that many bytes of
    // data, all little-endian. The default topic is a NUL-terminated string.
    const QByteArray& data = system.data;
    qsizetype pos = 4;
    while (pos + 4 <= data.size()) {
        const auto code = qFromLittleEndian<quint16>(data.constData() + pos);
        const auto length = qFromLittleEndian<quint16>(data.constData() + pos + 2);
        pos += 4;
        if (length > data.size() - pos) {
            return {};
        }
        if (code == kDefaultTopicCode) {
            const QByteArray value = data.mid(pos, length);
            return NormalizedTopic(UpTo(value, '\0'));
        }
        pos += length;
    }
    return {};
}

QByteArray ChmArchive::FirstWebPage() const {
    FirstPageSearch search;
    // Every directory entry takes up more than one byte of the file.
    search.maxVisits = quint64(fileSize_);
    chm_enumerate(file_.get(), CHM_ENUMERATE_ALL, &FindFirstPage, &search);
    return search.found;
}

QList<QByteArray> ChmArchive::List() const {
    Listing listing;
    listing.maxVisits = quint64(fileSize_);
    chm_enumerate(file_.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, &CollectObject,
                  &listing);
    return listing.paths;
}

bool ChmArchive::Contains(const QByteArray& objectPath) const {
    chmUnitInfo info{};
    return Resolve(objectPath, &info);
}

// Folders are directory entries too; they hold no data and count as missing here.
bool ChmArchive::Resolve(const QByteArray& objectPath, chmUnitInfo* info) const {
    return objectPath.startsWith('/') && !objectPath.endsWith('/') && !objectPath.contains('\0') &&
           objectPath.size() <= CHM_MAX_PATHLEN &&
           chm_resolve_object(file_.get(), objectPath.constData(), info) == CHM_RESOLVE_SUCCESS;
}

} // namespace kelmora::chm
