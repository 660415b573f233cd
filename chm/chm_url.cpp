#include "chm/chm_url.h"

#include <QFile>

#include <filesystem>

#include <sys/stat.h>

namespace kelmora::chm {
namespace {

bool HasHelpExtension(const QByteArray& path) {
    return path.endsWith(".chm") || path.endsWith(".CHM");
}

// The absolute, lexically normal form of `path`, byte for byte.
QByteArray AbsoluteNativePath(const QByteArray& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(path.toStdString()), error);
    return QByteArray::fromStdString(absolute.lexically_normal().string());
}

} // namespace

QString SchemeName() {
    return QStringLiteral("chm");
}

bool IsNativeHelpFile(const QByteArray& nativePath) {
    // stat follows symlinks; folders, devices and pipes are not help files.
    struct stat info {};
    return HasHelpExtension(nativePath) && !nativePath.contains('\0') &&
           stat(nativePath.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsHelpFile(const QString& localPath) {
    return IsNativeHelpFile(QFile::encodeName(localPath));
}

QUrl UrlForFile(const QString& localPath) {
    return TopicUrl(localPath, {});
}

QUrl UrlForNativeFile(const QByteArray& nativePath) {
    return NativeTopicUrl(nativePath, {});
}

std::optional<HelpLocation> LocateTopic(const QUrl& url) {
    if (url.scheme() != SchemeName() || !url.host().isEmpty()) {
        return std::nullopt;
    }
    // Decoded byte for byte, the path is the file's name on disk followed by the object's name
    // in it; '#', '?', '%', spaces and bytes that are not UTF-8 arrive percent-encoded.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/')) {
        return std::nullopt;
    }
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray candidate = end < 0 ? path : path.left(end);
        if (IsNativeHelpFile(candidate)) {
            QByteArray topic = end < 0 ? QByteArray() : path.mid(end);
            if (topic == "/") {
                topic.clear();
            }
            return HelpLocation{QFile::decodeName(candidate), topic, candidate};
        }
        if (end < 0) {
            return std::nullopt;
        }
    }
}

QUrl TopicUrl(const QString& filePath, const QByteArray& topic) {
    return NativeTopicUrl(QFile::encodeName(filePath), topic);
}

QUrl NativeTopicUrl(const QByteArray& nativePath, const QByteArray& topic) {
    const qsizetype hash = topic.indexOf('#');
    const QByteArray path = AbsoluteNativePath(nativePath) + (hash < 0 ? topic : topic.left(hash));
    QUrl url = QUrl::fromEncoded(SchemeName().toLatin1() + ':' + path.toPercentEncoding("/"),
                                 QUrl::StrictMode);
    if (hash >= 0) {
        url.setFragment(QString::fromUtf8(topic.mid(hash + 1)), QUrl::DecodedMode);
    }
    return url;
}

} // namespace kelmora::chm
