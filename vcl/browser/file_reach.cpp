#include "vcl/browser/file_reach.h"

#include "chm/chm_url.h"
#include "vcl/browser/page_policy.h"

#include <QByteArray>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace vcl {

namespace {

// The path a file address names, byte for byte.
QByteArray FilePath(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// `path` with its links and ".." resolved; for a path that does not exist, its lexically
// normal form (nothing can be read there anyway).
QByteArray Resolved(const QByteArray& path) {
    char resolved[PATH_MAX];
    if (realpath(path.constData(), resolved) != nullptr)
        return QByteArray(resolved);
    return QByteArray::fromStdString(
        std::filesystem::path(path.toStdString()).lexically_normal().string());
}

// The folder (resolved, with a trailing '/') whose files `path` lies among.
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    QByteArray folder = Resolved(slash == 0 ? QByteArray("/") : path.left(slash));
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

bool Below(const QByteArray& folder, const QByteArray& path) {
    return !folder.isEmpty() && Resolved(path).startsWith(folder);
}

bool IsHelpUrl(const QUrl& url) {
    return url.scheme() == kelmora::chm::SchemeName();
}

} // namespace

bool WithinReach(const QUrl& firstParty, const QUrl& target) {
    const bool targetIsFile = target.isLocalFile() || target.scheme() == u"file";
    if (!targetIsFile && !IsHelpUrl(target))
        return true;
    if (firstParty.scheme() == u"file") {
        // A local page: files of its folder and below; no help file.
        return targetIsFile && Below(FolderOf(FilePath(firstParty)), FilePath(target));
    }
    if (IsHelpUrl(firstParty)) {
        // A help topic (or the viewer around it): help files of its file's folder; no file.
        const std::optional<kelmora::chm::HelpLocation> own = kelmora::chm::LocateTopic(firstParty);
        if (!own || targetIsFile)
            return false;
        const std::optional<kelmora::chm::HelpLocation> other = kelmora::chm::LocateTopic(target);
        return !other || Below(FolderOf(own->nativePath), other->nativePath);
    }
    // Blank pages and remote pages reach nothing local.
    return false;
}

bool TNavigationReach::Leaves(const QUrl& target) const {
    if (home_.isEmpty())
        return false;
    const bool localHome = home_.scheme() == u"file" || IsHelpUrl(home_);
    const bool localTarget = target.scheme() == u"file" || IsHelpUrl(target);
    if (!localHome && !localTarget)
        return false;
    return !localHome || !localTarget || !WithinReach(home_, target);
}

bool TNavigationReach::Admits(const QUrl& target, bool programsOwn) {
    if (programsOwn) {
        home_ = target;
        return true;
    }
    if (!IsRemoteUrl(home_) && MayBeReadAsXml(target))
        return false;
    return WithinReach(home_, target);
}

} // namespace vcl
