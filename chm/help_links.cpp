#include "chm/help_links.h"

#include "chm/chm_url.h"
#include "chm/help_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

#include <sys/stat.h>

namespace kelmora::chm {
namespace {

// The prefixes that name a topic in a help file, longest first.
constexpr const char* kArchivePrefixes[] = {"mk:@MSITStore:", "ms-its:", "its:"};

bool HasOtherScheme(const QString& link) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(link).hasMatch();
}

bool IsRegularFile(const QByteArray& nativePath) {
    struct stat info {};
    return ::stat(nativePath.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The help file `name` names from the one at `nativePath`: an absolute path that exists, else the
// file of that name beside the current one, found without regard to case if need be.
QByteArray HelpFileNamed(const QByteArray& nativePath, QString name) {
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) && IsRegularFile(QFile::encodeName(name))) {
        return QFile::encodeName(QDir::cleanPath(name));
    }
    const QByteArray folder = nativePath.left(nativePath.lastIndexOf('/') + 1);
    const QString bare = name.section(QLatin1Char('/'), -1);
    if (bare.isEmpty()) {
        return {};
    }
    for (const QString& candidate : {bare, QUrl::fromPercentEncoding(bare.toUtf8())}) {
        if (IsRegularFile(folder + QFile::encodeName(candidate))) {
            return folder + QFile::encodeName(candidate);
        }
    }
    const QDir listed(QFile::decodeName(folder));
    for (const QString& entry : listed.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry.compare(bare, Qt::CaseInsensitive) == 0) {
            return folder + QFile::encodeName(entry);
        }
    }
    // Not there: the address still names it, and opening it tells the reader so.
    return folder + QFile::encodeName(bare);
}

// An object path ("/dir/topic.htm#part") from what a link gives after the file.
QByteArray ObjectPath(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    const QString fragment = hash < 0 ? QString() : path.mid(hash);
    QString object = hash < 0 ? path : path.left(hash);
    if (!object.startsWith(QLatin1Char('/'))) {
        object.prepend(QLatin1Char('/'));
    }
    object = QDir::cleanPath(object);
    // cleanPath keeps "/.." at the root; a path cannot climb out of the file.
    while (object.startsWith(QLatin1String("/.."))) {
        object.remove(0, 3);
        if (!object.startsWith(QLatin1Char('/'))) {
            object.prepend(QLatin1Char('/'));
        }
    }
    return (object + fragment).toUtf8();
}

std::optional<QUrl> ArchiveLink(const QByteArray& nativePath, const QString& link) {
    for (const char* prefix : kArchivePrefixes) {
        if (!link.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            continue;
        }
        const QString rest = link.mid(qstrlen(prefix));
        const qsizetype separator = rest.indexOf(QLatin1String("::"));
        const QByteArray file =
            HelpFileNamed(nativePath, separator < 0 ? rest : rest.left(separator));
        if (file.isEmpty()) {
            return std::nullopt;
        }
        const QString topic = separator < 0 ? QString() : rest.mid(separator + 2);
        return NativeTopicUrl(file, topic.isEmpty() ? QByteArray() : ObjectPath(topic));
    }
    return std::nullopt;
}

QByteArray HtmlEscaped(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QUrl WithWebAddress(const QByteArray& nativePath, const char* item, const QUrl& web) {
    // Inside the file, so that the viewer takes the page for one of its own topics.
    QUrl url = NativeTopicUrl(nativePath, "/");
    QUrlQuery query;
    query.addQueryItem(QString::fromLatin1(item), QString::fromLatin1(QUrl::toPercentEncoding(
                                                      QString::fromUtf8(web.toEncoded()))));
    url.setQuery(query);
    return url;
}

// A link written to a page on the web: http or https with a host.
std::optional<QUrl> WebLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        return std::nullopt;
    }
    return url;
}

} // namespace

QUrl WebLinkPageUrl(const QByteArray& nativePath, const QUrl& web) {
    return WithWebAddress(nativePath, kWebLinkItem, web);
}

std::optional<QUrl> ResolveHelpLink(const QByteArray& nativePath, const QString& link,
                                    bool fromRoot) {
    const QString written = link.trimmed();
    if (written.isEmpty()) {
        return std::nullopt;
    }
    if (std::optional<QUrl> url = ArchiveLink(nativePath, written)) {
        return url;
    }
    if (HasOtherScheme(written) || written.startsWith(QLatin1String("//"))) {
        return std::nullopt;
    }
    if (!fromRoot && !written.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return NativeTopicUrl(nativePath, ObjectPath(written));
}

QByteArray WithHelpLinksResolved(const QByteArray& html, const QByteArray& nativePath) {
    if (html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF")) {
        return html;
    }
    // Read as Latin-1 so that every byte comes back as it was: the attributes are ASCII, and
    // the page's own encoding is left alone around them.
    static const QRegularExpression attribute(
        QStringLiteral("(\\s(?:href|src)\\s*=\\s*)(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QString page = QString::fromLatin1(html);
    QByteArray out;
    out.reserve(html.size());
    qsizetype last = 0;
    for (auto it = attribute.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        int group = 2;
        while (group < 4 && match.capturedStart(group) < 0) {
            ++group;
        }
        const QString value = DecodeEntities(match.captured(group)).trimmed();
        const bool candidate = value.startsWith(QLatin1Char('/')) || value.contains(u':');
        if (!candidate) {
            continue;
        }
        // Written in the page's own encoding; names of other files are mostly ASCII, and a
        // UTF-8 page gives them right.
        const QString link = QString::fromUtf8(value.toLatin1());
        std::optional<QUrl> url = ResolveHelpLink(nativePath, link, false);
        if (!url && match.captured(1).trimmed().startsWith(u"href", Qt::CaseInsensitive)) {
            if (const std::optional<QUrl> web = WebLink(link)) {
                url = WebLinkPageUrl(nativePath, *web);
            }
        }
        if (!url) {
            continue;
        }
        out += html.mid(last, match.capturedEnd(1) - last);
        out += '"' + HtmlEscaped(url->toEncoded()) + '"';
        last = match.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

QByteArray WithStylesheetLinksResolved(const QByteArray& css, const QByteArray& nativePath) {
    static const QRegularExpression reference(
        QStringLiteral(
            "url\\(\\s*(?:\"(/[^/\"][^\"]*)\"|'(/[^/'][^']*)'|(/[^/\"'\\s)][^\"'\\s)]*))\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString sheet = QString::fromLatin1(css);
    QByteArray out;
    out.reserve(css.size());
    qsizetype last = 0;
    for (auto it = reference.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // One of the three forms matched: double-quoted, single-quoted or bare.
        const QString path = match.captured(1) + match.captured(2) + match.captured(3);
        const QUrl url = NativeTopicUrl(nativePath, ObjectPath(QString::fromUtf8(path.toLatin1())));
        out += css.mid(last, match.capturedStart() - last);
        out += "url(\"" + url.toEncoded() + "\")";
        last = match.capturedEnd();
    }
    out += css.mid(last);
    return out;
}

} // namespace kelmora::chm
