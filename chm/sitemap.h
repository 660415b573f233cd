#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace kelmora::chm {

// One topic a sitemap entry leads to: its `local` address as written in the file, and for the
// topics of an index keyword the name shown for it.
struct SitemapTopic {
    QString name;
    QString local;
};

// An entry of a help file's contents (.hhc) or index (.hhk): a contents entry has at most one
// topic (none for a folder), an index keyword one or several; `children` are the entries of the
// list nested under it (a folder's entries, a keyword's sub-keywords).
struct SitemapEntry {
    QString name;
    QList<SitemapTopic> topics;
    std::vector<SitemapEntry> children;
};

// Nesting deeper than this is kept at this depth, so that a crafted file cannot make the panel
// deep beyond use.
inline constexpr int kMaxSitemapDepth = 32;

// The entries of a sitemap: HTML lists (<UL>, <LI>) of <OBJECT type="text/sitemap"> elements whose
// <param> elements give the entry's "Name" and "Local". Of an index keyword's names the first is
// the keyword and each later one names the topic whose "Local" follows it. Objects of other types
// (the file's own properties) and markup the format does not use are passed over.
std::vector<SitemapEntry> ParseSitemap(const QString& html);

} // namespace kelmora::chm
