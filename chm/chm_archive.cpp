#include "chm/chm_archive.h"

#include "chm/help_reader.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmora::chm {
namespace {

// The listing of a file holding tens of thousands of objects fits well within this.
constexpr quint64 kMaxListing = 16ull * 1024 * 1024;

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

} // namespace

ChmArchive::ChmArchive(int fd) : fd_(fd) {}

ChmArchive::~ChmArchive() {
    close(fd_);
}

std::unique_ptr<ChmArchive> ChmArchive::Open(const QString& path) {
    return OpenNative(QFile::encodeName(path));
}

std::unique_ptr<ChmArchive> ChmArchive::OpenNative(const QByteArray& nativePath) {
    // Opened without waiting (a FIFO would block the open) and checked before anything reads
    // it: a folder, device or pipe never reaches the reader.
    const int fd = open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<ChmArchive> archive(new ChmArchive(fd));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    const HelpReader::Answer probe = HelpReader::Instance().Ask(fd, protocol::Op::Probe, {}, 0);
    if (probe.failed || probe.result != protocol::Result::Ok) {
        return nullptr;
    }
    return archive;
}

ChmArchive::Object ChmArchive::Read(const QByteArray& objectPath) const {
    if (!objectPath.startsWith('/') || objectPath.endsWith('/') || objectPath.contains('\0') ||
        quint64(objectPath.size()) > protocol::kMaxArgument) {
        return {Status::Missing, {}};
    }
    HelpReader::Answer answer =
        HelpReader::Instance().Ask(fd_, protocol::Op::Read, objectPath, kMaxObject);
    if (answer.failed) {
        return {Status::Corrupt, {}};
    }
    switch (answer.result) {
    case protocol::Result::Ok:
        return {Status::Ok, std::move(answer.data)};
    case protocol::Result::Missing:
        return {Status::Missing, {}};
    default:
        return {Status::Corrupt, {}};
    }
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
    for (const QByteArray& path : Listing()) {
        if (IsWebPage(path)) {
            return path;
        }
    }
    return {};
}

QList<QByteArray> ChmArchive::List() const {
    return Listing();
}

const QList<QByteArray>& ChmArchive::Listing() const {
    if (!listed_) {
        const HelpReader::Answer answer =
            HelpReader::Instance().Ask(fd_, protocol::Op::List, {}, kMaxListing);
        listed_ = !answer.failed;
        if (!answer.failed && answer.result == protocol::Result::Ok) {
            listing_ = answer.data.split('\0');
            listing_.removeLast();
        }
    }
    return listing_;
}

bool ChmArchive::Contains(const QByteArray& objectPath) const {
    return Listing().contains(objectPath);
}

} // namespace kelmora::chm
