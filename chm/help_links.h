#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace kelmora::chm {

// Links as help files write them, turned into addresses of the help scheme. Besides ordinary
// relative links, topics and sitemaps use
//   ms-its:name.chm::/topic.htm   mk:@MSITStore:name.chm::/topic.htm   its:name.chm::/topic.htm
// for a topic of another (or the same) help file, whose bare name is looked for beside the
// current file, and root-relative links such as /dir/topic.htm for a topic of the same file.

// The address `link` leads to from the help file at `nativePath` (the file system's bytes): for the
// forms above, and, when `fromRoot` (a sitemap's "Local" values), for a path inside the file
// relative to its root. Empty for an ordinary relative link when not `fromRoot`, and for links of
// any other scheme.
std::optional<QUrl> ResolveHelpLink(const QByteArray& nativePath, const QString& link,
                                    bool fromRoot);

// The address of our page about a link of a topic of the help file at `nativePath` to `web`, a
// page on the web (http or https): it leads on to our page that shows the address and offers
// to open it in the system's browser (web_link.h). Topics are local documents, which may not
// reach the web.
QUrl WebLinkPageUrl(const QByteArray& nativePath, const QUrl& web);
// The query item of that address, which holds the web address.
inline constexpr char kWebLinkItem[] = "weblink";

// `html`, a topic of the help file at `nativePath`, with the href and src attributes written in
// the forms above replaced by the help scheme's addresses, so that the engine resolves them in
// the right file instead of handing an unknown scheme on or leaving the file, and with links
// (href) to http and https addresses leading to our page about them (WebLinkPageUrl). Other
// links stay as they are. Pages in UTF-16 are returned unchanged.
QByteArray WithHelpLinksResolved(const QByteArray& html, const QByteArray& nativePath);

// `css` (a stylesheet, or a page with style elements) of the help file at `nativePath` with its
// root-relative url(/...) references given as the help scheme's addresses inside that file.
QByteArray WithStylesheetLinksResolved(const QByteArray& css, const QByteArray& nativePath);

} // namespace kelmora::chm
