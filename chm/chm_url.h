#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelmora::chm {

// What an address of the help scheme points at.
struct HelpLocation {
    QString filePath; // absolute path of an existing help file
    QByteArray topic; // object path inside it (UTF-8, leading '/'); empty for the default topic
};

// Splits the path of `url` at the first segment that names an existing help file; whatever
// follows is the topic. Empty when `url` is not of the scheme's form or names no help file.
std::optional<HelpLocation> LocateTopic(const QUrl& url);

// The address of `topic` (an object path, possibly followed by "#fragment") inside the help file
// at `filePath`. An empty topic gives the address of the file itself.
QUrl TopicUrl(const QString& filePath, const QByteArray& topic);

} // namespace kelmora::chm
