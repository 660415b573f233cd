#include "vcl/browser/page_policy.h"

#include "chm/chm_url.h"
#include "chm/web_link.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/stat.h>

namespace vcl {

const std::set<std::string>& NavigableSchemes() {
    static const std::set<std::string> schemes = {"file", "http", "https", "about",
                                                  kelmora::chm::SchemeName().toStdString()};
    return schemes;
}

bool IsNavigableFromPage(const QUrl& url) {
    const std::string scheme = url.scheme().toLower().toStdString();
    return NavigableSchemes().count(scheme) || scheme == "data" || scheme == "blob" ||
           url.scheme() == kelmora::chm::WebLinkSchemeName();
}

bool IsRemoteUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss";
}

QString LeavePageQuestion() {
    return QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that "
                                       "you made may not be saved.");
}

bool MayBeReadAsXml(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"blob")
        return true;
    if (scheme == u"data") {
        const QString path = url.path(QUrl::FullyEncoded);
        const QByteArray type =
            QByteArray::fromPercentEncoding(path.left(path.indexOf(u',')).toLatin1());
        return type.toLower().contains("xml");
    }
    if (scheme != u"file")
        return false;
    // Types the engine gives these names whatever the system's own list says, and two it
    // takes from the system's list, which gives them no XML type.
    static const std::set<std::string> others = {"htm", "html", "shtml", "shtm", "mht", "mhtml",
                                                 "txt", "gif",  "jpeg",  "jpg",  "png", "webp",
                                                 "bmp", "mp3",  "mp4",   "m4a",  "m4v", "ogg",
                                                 "oga", "ogv",  "opus",  "webm", "wav", "flac"};
    const auto listed = [](const QString& path) {
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot >= 0 && others.count(name.mid(dot + 1).toLower().toStdString()) > 0;
    };
    const QString path = url.path();
    const QFileInfo file(url.toLocalFile());
    if (path.endsWith(u'/') || file.isDir())
        return false;
    // The engine types a link by the name of the file it leads to: a page's name on a link to
    // an .xhtml file is still XHTML.
    const QString target = file.isSymLink() ? file.canonicalFilePath() : QString();
    return !listed(path) || (!target.isEmpty() && !listed(target));
}

bool IsSpecialLocalFile(const QUrl& url) {
    if (url.scheme().compare(u"file", Qt::CaseInsensitive) != 0)
        return false;
    // The path's own bytes: a file address may name a file whose name is not UTF-8.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    struct stat info {};
    if (path.isEmpty() || path.contains('\0') || stat(path.constData(), &info) != 0)
        return false;
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

} // namespace vcl
