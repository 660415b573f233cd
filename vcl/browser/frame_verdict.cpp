#include "vcl/browser/frame_verdict.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <string_view>

namespace vcl {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What ends a tag's name for the parser.
bool endsName(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>';
}

// A template can be the parser's declarative shadow root, whose frames and links the guard
// looks at when it watches the parse.
bool namesFrame(std::string_view lowerName) {
    static constexpr std::array<std::string_view, 6> words = {"frame",  "object", "embed",
                                                              "portal", "applet", "template"};
    for (const std::string_view word : words)
        if (lowerName.find(word) != std::string_view::npos)
            return true;
    return false;
}

// When a file's contents or its entry (a rename onto it, a copy that keeps the former
// contents' time) last changed, whichever is later.
QDateTime lastChange(const QFileInfo& file) {
    const QDateTime contents = file.lastModified();
    const QDateTime entry = file.metadataChangeTime();
    if (!entry.isValid())
        return contents;
    return contents.isValid() && contents > entry ? contents : entry;
}

bool isPageName(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1).toLower();
    return name.endsWith(u".htm") || name.endsWith(u".html") || name.endsWith(u".shtm") ||
           name.endsWith(u".shtml");
}

} // namespace

bool SourceMakesNoFrames(QByteArrayView source) {
    if (source.size() > kFrameVerdictCap)
        return false;
    if (source.startsWith("\xFE\xFF") || source.startsWith("\xFF\xFE"))
        return false;
    std::string name;
    const qsizetype size = source.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char c = source[at];
        if (c == '\0' || c == '\x1B')
            return false;
        if (c != '<')
            continue;
        qsizetype from = at + 1;
        if (from < size && source[from] == '/')
            ++from;
        if (from >= size)
            return false;
        if (!isAsciiLetter(source[from]))
            continue;
        qsizetype end = from;
        name.clear();
        for (; end < size && !endsName(source[end]); ++end) {
            const char n = source[end];
            if (n == '\0' || n == '\x1B')
                return false;
            name += n >= 'A' && n <= 'Z' ? char(n - 'A' + 'a') : n;
        }
        if (end >= size || namesFrame(name))
            return false;
        // A '<' within the name is part of it, and the name was looked at whole.
        at = end - 1;
    }
    return true;
}

bool QuietSince(const QDateTime& changed, const QDateTime& now) {
    return changed.isValid() && now.isValid() && changed.msecsTo(now) >= kQuietFileMs;
}

bool PageFileMakesNoFrames(const QUrl& url, const QDateTime& now) {
    // A file address naming a host is read by the engine otherwise than by the system.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    // The file's status, read once here, is that of the file a link leads to.
    const QFileInfo before(url.toLocalFile());
    const QString path = before.canonicalFilePath();
    if (!before.isFile() || !isPageName(url.path()) || !isPageName(path))
        return false;
    if (!QuietSince(lastChange(before), now))
        return false;
    QFile source(path);
    if (before.size() > kFrameVerdictCap || !source.open(QIODevice::ReadOnly))
        return false;
    // A file that reads otherwise than its size says, or whose times move while it is read
    // (one that changes, or one of the system's made as it is read), is in doubt.
    const QByteArray bytes = source.read(kFrameVerdictCap + 1);
    const QFileInfo after(path);
    return bytes.size() == before.size() && after.size() == before.size() &&
           lastChange(after) == lastChange(before) && SourceMakesNoFrames(bytes);
}

bool PageFileMakesNoFrames(const QUrl& url) {
    return PageFileMakesNoFrames(url, QDateTime::currentDateTimeUtc());
}

} // namespace vcl
