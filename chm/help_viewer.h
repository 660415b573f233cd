#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

namespace kelmora::chm {

class ChmArchive;

// Where a page goes that is made in pieces.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void Write(const QByteArray& piece) = 0;
    // Whether nobody reads the page any more (the user stopped it): the rest is not made.
    virtual bool Stopped() const = 0;
};

// The page the address of the help file at `nativePath` (the file system's bytes) itself opens:
// the viewer (side panel and default topic), or with "panel" in `query` the side panel, showing
// the search for "q" when given. Our error page when the file holds nothing to show. With a
// `sink`, a search's panel goes there in pieces as the file's topics are read, and nothing is
// returned; every other page is returned whole.
QByteArray FilePage(const ChmArchive& archive, const QByteArray& nativePath, const QUrlQuery& query,
                    PageSink* sink = nullptr);

// The viewer of the help file at `nativePath` showing `topic` (an object path, possibly with a
// fragment): what a topic's address with "viewer" in its query opens, so that a link into another
// help file brings that file's panel.
QByteArray ViewerOf(const ChmArchive& archive, const QByteArray& nativePath,
                    const QByteArray& topic);

} // namespace kelmora::chm
