#include "chm/chm_url.h"

#include "chm/chm_scheme.h"

#include <QDir>
#include <QFileInfo>

namespace kelmora::chm {
namespace {

bool HasHelpExtension(const QString& path) {
    return path.endsWith(QLatin1String(".chm")) || path.endsWith(QLatin1String(".CHM"));
}

} // namespace

bool IsHelpFile(const QString& localPath) {
    // QFileInfo::isFile() follows symlinks and is false for folders, devices and pipes.
    return HasHelpExtension(localPath) && QFileInfo(localPath).isFile();
}

QUrl UrlForFile(const QString& localPath) {
    return TopicUrl(localPath, {});
}

std::optional<HelpLocation> LocateTopic(const QUrl& url) {
    if (url.scheme() != SchemeName() || !url.host().isEmpty()) {
        return std::nullopt;
    }
    // Fully decoded, the path is the file's name on disk followed by the object's name in it;
    // '#', '?', '%' and spaces in either arrive percent-encoded and come back here.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    for (qsizetype end = path.indexOf(QLatin1Char('/'), 1);;
         end = path.indexOf(QLatin1Char('/'), end + 1)) {
        const QString candidate = end < 0 ? path : path.left(end);
        if (IsHelpFile(candidate)) {
            QByteArray topic = end < 0 ? QByteArray() : path.mid(end).toUtf8();
            if (topic == "/") {
                topic.clear();
            }
            return HelpLocation{candidate, topic};
        }
        if (end < 0) {
            return std::nullopt;
        }
    }
}

QUrl TopicUrl(const QString& filePath, const QByteArray& topic) {
    const qsizetype hash = topic.indexOf('#');
    const QString objectPath = QString::fromUtf8(hash < 0 ? topic : topic.left(hash));
    QUrl url;
    url.setScheme(SchemeName());
    url.setPath(QDir::cleanPath(QFileInfo(filePath).absoluteFilePath()) + objectPath,
                QUrl::DecodedMode);
    if (hash >= 0) {
        url.setFragment(QString::fromUtf8(topic.mid(hash + 1)), QUrl::DecodedMode);
    }
    return url;
}

} // namespace kelmora::chm
