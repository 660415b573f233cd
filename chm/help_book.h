#pragma once

#include "chm/sitemap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kelmora::chm {

class ChmArchive;

// What a help file says about itself in its system data.
struct HelpFileInfo {
    QString title;
    QByteArray contentsFile; // object path of the .hhc, empty when there is none
    QByteArray indexFile;    // object path of the .hhk, empty when there is none
    QByteArray codePage;     // for pages and sitemaps that name no charset
};

HelpFileInfo ReadHelpFileInfo(const ChmArchive& archive);

// `info` with the sitemaps its system data does not name taken from the first stored .hhc and
// .hhk, as files made by some tools need.
void FindUnnamedSitemaps(const ChmArchive& archive, HelpFileInfo& info);

// The sitemap stored at `objectPath`, decoded and parsed; empty when the file has none there.
std::vector<SitemapEntry> ReadSitemap(const ChmArchive& archive, const QByteArray& objectPath,
                                      const QByteArray& codePage);

// One topic's text, folded for matching (see Folded).
struct TopicText {
    QByteArray path;
    QString title;
    QString foldedTitle;
    QString foldedText;
};

// The title and text of the page stored at `path`.
TopicText TopicTextOf(const QByteArray& path, const QByteArray& html, const QByteArray& codePage);

// The web pages of one help file with their titles and text, read once for the contents of a
// file without .hhc and for searching.
class TopicTexts {
public:
    explicit TopicTexts(QList<TopicText> topics) : topics_(std::move(topics)) {}
    // Told after each page how many of how many were read; returns false to stop reading.
    using Progress = std::function<bool(int read, int total)>;
    // Null when `progress` stopped the reading.
    static std::shared_ptr<const TopicTexts>
    Read(const ChmArchive& archive, const QByteArray& codePage, const Progress& progress = {});
    const QList<TopicText>& Topics() const { return topics_; }

private:
    QList<TopicText> topics_;
};

// The topic texts of the help file at `nativePath`, read through `archive` unless those of the
// same file (same size and time of change) are still held; a few files are held at a time.
// Safe to call from several threads. Null when `progress` stopped the reading, which then
// holds nothing.
std::shared_ptr<const TopicTexts> CachedTopicTexts(const QByteArray& nativePath,
                                                   const ChmArchive& archive,
                                                   const QByteArray& codePage,
                                                   const TopicTexts::Progress& progress = {});

// Forgets the held topic texts.
void ClearTopicTextCache();

struct SearchHit {
    QByteArray path;
    QString title;
    int matches = 0;
    bool inTitle = false;
};

// The topics that hold every word of `words` (split at white space; text without spaces, as
// Japanese is written, is one word matched as a substring), without regard to case or width:
// those whose title holds a word first, then by the number of matches, then by title.
QList<SearchHit> Search(const TopicTexts& texts, const QString& words);

} // namespace kelmora::chm
