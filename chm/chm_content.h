#pragma once

#include <QByteArray>

namespace kelmora::chm {

// The MIME type an object from a help file is served with, from its name's extension.
// `asDocument` tells whether the engine asked for it to show as a page or frame rather than as
// an image, stylesheet or script. Only HTML may run as a document (see WithContentPolicy): XHTML
// goes through the HTML parser, XML and SVG shown as documents come out as plain text. SVG asked
// for as an image stays SVG, since images never run scripts.
QByteArray MimeTypeFor(const QByteArray& objectPath, bool asDocument);

// `html` with a content security policy at its start that takes network-style reads
// (XMLHttpRequest, fetch, sockets), workers and plugins away from its scripts. The engine lets
// local documents, help topics among them, read local files; this keeps a topic from reading
// anything outside its page, while its stylesheets, images, scripts and links still load.
// When `charset` is given (for a page that names none), a <meta charset> naming it goes first.
QByteArray WithContentPolicy(const QByteArray& html, const QByteArray& charset = {});

// The content security policy of the pages the scheme makes itself (the viewer, its panel, the
// error page), as a <meta> element: stricter than the topics' one, nothing loads or runs but the
// page's own inline script carrying `nonce`, its inline styles and what `sources` adds (e.g.
// "frame-src chm:").
QByteArray OwnPagePolicy(const QByteArray& nonce, const QByteArray& sources = {});

} // namespace kelmora::chm
