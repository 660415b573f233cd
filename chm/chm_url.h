// The addresses of the help scheme look like
//   chm:/abs/dir/help.chm/sub/page.htm
// i.e. the file's absolute path followed by the topic's path inside it, percent-encoded. Relative
// links, stylesheets and images of a topic therefore resolve inside the same help file. The path
// is split at the first segment that names an existing help file, so folders named "x.chm" are
// walked through.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelmora::chm {

// The help scheme's name, so the browser layer can allow it among its navigable schemes.
QString SchemeName();

// True when `localPath` names an existing regular file whose extension is ".chm" or ".CHM".
bool IsHelpFile(const QString& localPath);
// The same for a path given as the file system's bytes, which need not be UTF-8.
bool IsNativeHelpFile(const QByteArray& nativePath);

// The address that opens the default topic of the help file at `localPath` (absolute path).
QUrl UrlForFile(const QString& localPath);
// The same for a path given as the file system's bytes, which need not be UTF-8.
QUrl UrlForNativeFile(const QByteArray& nativePath);

// What an address of the help scheme points at.
struct HelpLocation {
    QString filePath; // absolute path of an existing help file
    QByteArray topic; // object path inside it (UTF-8, leading '/'); empty for the default topic
    QByteArray nativePath; // the file's path as the file system's bytes, which need not be UTF-8
};

// Splits the path of `url` at the first segment that names an existing help file; whatever
// follows is the topic. Empty when `url` is not of the scheme's form or names no help file.
std::optional<HelpLocation> LocateTopic(const QUrl& url);

// The address of `topic` (an object path, possibly followed by "#fragment") inside the help file
// at `filePath`. An empty topic gives the address of the file itself.
QUrl TopicUrl(const QString& filePath, const QByteArray& topic);
// The same for a file named by the file system's bytes: each byte of the path is
// percent-encoded, so names that are not UTF-8 survive the trip.
QUrl NativeTopicUrl(const QByteArray& nativePath, const QByteArray& topic);

} // namespace kelmora::chm
