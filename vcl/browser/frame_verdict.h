// Whether a local page's own source can make a frame as the engine parses it. The guard
// (page_guard.js) watches every document it is in while the document is parsed, to reach a
// frame the parser makes before a script that follows uses it; that watch makes every later
// change of the document slower for good, and only a source that can make a frame needs it.
// The program reads the page's file before the engine does and tells the guard which
// addresses need no watch (guard_script.h). Anything in doubt counts as making frames.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QUrl>

namespace vcl {

// The largest source read to tell; a larger one is watched.
constexpr qsizetype kFrameVerdictCap = 2 * 1024 * 1024;

// Whether the engine's HTML parser, reading `source` in any encoding it may choose for it,
// makes no element that holds a frame (a frame, a frameset, an iframe, an object, an embed,
// or any tag whose name holds one of those words). A tag starts at '<' (or "</") followed by an
// ASCII letter and its name runs to a space, '/' or '>', and no encoding the engine reads
// turns other bytes into ASCII, except those that the bytes NUL (UTF-16 and UTF-32, whose
// '<' holds one) and ESC (ISO-2022-JP) start: a source with either, a UTF-16 byte order mark,
// a tag name cut off by its end, or more bytes than the cap counts as making frames.
bool SourceMakesNoFrames(QByteArrayView source);

// How long a file must have stayed unchanged for its verdict to hold when the engine reads
// it a moment later: a file another program is writing (or writes again and again) changes
// within that time, and then counts as making frames.
constexpr qint64 kQuietFileMs = 3000;

// Whether a file last changed (its contents or its entry, whichever is later) at `changed`
// has been quiet long enough at `now`. A time that is not known, or in the future, is not.
bool QuietSince(const QDateTime& changed, const QDateTime& now);

// Whether the page the engine shows for `url` is read from a local file that makes no
// frame: a regular file whose name, and the name of the file a link leads to, is that of a
// page the engine reads with its HTML parser (.htm, .html, .shtm, .shtml), of no more than
// the cap, quiet at `now` and unchanged while it is read, whose bytes SourceMakesNoFrames
// says so of. Everything else (other schemes, web archives, XML documents, folders,
// unreadable files, files changed a moment ago) counts as making frames.
bool PageFileMakesNoFrames(const QUrl& url, const QDateTime& now);
// The same, now.
bool PageFileMakesNoFrames(const QUrl& url);

} // namespace vcl
