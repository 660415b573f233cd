/*
 * Turns an opened help archive into what a viewer needs around its topics: title, code page,
 * contents and index, and a ranked word search. A caller first reads the system data, may then
 * fill in sitemaps it leaves unnamed, and passes the resulting code page on to the functions that
 * decode sitemaps and pages. Topic texts are folded once when read and the query is folded the
 * same way, so searching is plain substring counting. The texts are immutable and shared, and are
 * held in one process-wide cache behind a mutex, keyed by the file's state on disk.
 */
#include "chm/help_book.h"

#include "chm/chm_archive.h"
#include "chm/help_text.h"

#include <QCollator>
#include <QMutex>
#include <QtEndian>

#include <algorithm>

#include <sys/stat.h>

namespace kelmora::chm {
namespace {

// Record codes of the system data.
constexpr quint16 kContentsFileCode = 0;
constexpr quint16 kIndexFileCode = 1;
constexpr quint16 kTitleCode = 3;
constexpr quint16 kLanguageCode = 4;

// Text kept per file for searching; beyond it, further topics are left out of the search.
constexpr qsizetype kMaxTextPerFile = 64 * 1024 * 1024;
// Files whose texts stay cached; a fifth pushes out the one unused for longest.
constexpr int kHeldFiles = 4;

QByteArray NulTerminated(const QByteArray& value) {
    const qsizetype end = value.indexOf('\0');
    return end < 0 ? value : value.first(end);
}

// An empty name stays empty rather than becoming "/", since FindUnnamedSitemaps takes an empty
// path to mean that none was given. "Help\Toc.hhc" becomes "/Help/Toc.hhc".
QByteArray ObjectPathOf(QByteArray name) {
    name.replace('\\', '/');
    if (!name.isEmpty() && !name.startsWith('/')) {
        name.prepend('/');
    }
    return name;
}

bool IsWebPage(const QByteArray& objectPath) {
    const QByteArray lower = objectPath.toLower();
    return lower.endsWith(".htm") || lower.endsWith(".html");
}

// The first stored object whose name ends in `extension`, for files whose system data does not
// name their sitemaps.
QByteArray FirstWithExtension(const QList<QByteArray>& objects, const char* extension) {
    for (const QByteArray& path : objects) {
        // Only the path is lowered, so `extension` must be given in lower case.
        if (path.toLower().endsWith(extension)) {
            return path;
        }
    }
    return {};
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa". `word` must not be empty, or
// the position would never advance; Search drops empty words beforehand.
int CountOf(const QString& text, const QString& word) {
    int count = 0;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size())) {
        ++count;
    }
    return count;
}

struct HeldTexts {
    QByteArray key;
    std::shared_ptr<const TopicTexts> texts;
};

// The list runs from most to least recently used, and `mutex` must be held for any access to it.
struct TextCache {
    QMutex mutex;
    QList<HeldTexts> held;
};

TextCache& Cache() {
    static TextCache cache;
    return cache;
}

// The file as it is now: its device, inode, size and time of change.
QByteArray CacheKey(const QByteArray& nativePath) {
    struct stat info {};
    if (::stat(nativePath.constData(), &info) != 0) {
        // An empty key means the file could not be examined; the lookup in CachedTopicTexts never
        // matches it.
        return {};
    }
    return QByteArray::number(quint64(info.st_dev)) + ':' +
           QByteArray::number(quint64(info.st_ino)) + ':' +
           QByteArray::number(qint64(info.st_size)) + ':' +
           QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_mtim.tv_nsec));
}

} // namespace

HelpFileInfo ReadHelpFileInfo(const ChmArchive& archive) {
    HelpFileInfo info;
    quint32 language = 0;
    const ChmArchive::Object system = archive.Read("/#SYSTEM");
    // A 32-bit version, then records of a 16-bit code, a 16-bit length and that many bytes.
    const QByteArray& data = system.data;
    // Each round needs a whole 4-byte record header and advances by at least that much, so records
    // of length zero cannot stall the loop. If the object could not be read, the loop does not run
    // and the defaults stand.
    for (qsizetype pos = 4; system.status == ChmArchive::Status::Ok && pos + 4 <= data.size();) {
        const auto code = qFromLittleEndian<quint16>(data.constData() + pos);
        const auto length = qFromLittleEndian<quint16>(data.constData() + pos + 2);
        pos += 4;
        // A record claiming more bytes than remain ends the reading; what earlier records gave is
        // kept.
        if (length > data.size() - pos) {
            break;
        }
        const QByteArray value = data.mid(pos, length);
        switch (code) {
        case kContentsFileCode:
            info.contentsFile = ObjectPathOf(NulTerminated(value));
            break;
        case kIndexFileCode:
            info.indexFile = ObjectPathOf(NulTerminated(value));
            break;
        case kTitleCode:
            // Latin-1 maps each byte to one character, so the raw bytes can be recovered below.
            // Decoding has to wait because the language record, which decides the code page, may
            // come after the title.
            info.title = QString::fromLatin1(NulTerminated(value));
            break;
        case kLanguageCode:
            if (value.size() >= 4) {
                language = qFromLittleEndian<quint32>(value.constData());
            }
            break;
        default:
            break;
        }
        pos += length;
    }
    info.codePage = CodePageForLanguage(language);
    // The title is in the file's code page.
    if (!info.title.isEmpty()) {
        info.title = DecodeHtml(info.title.toLatin1(), info.codePage).simplified();
    }
    return info;
}

void FindUnnamedSitemaps(const ChmArchive& archive, HelpFileInfo& info) {
    if (!info.contentsFile.isEmpty() && !info.indexFile.isEmpty()) {
        return;
    }
    const QList<QByteArray> objects = archive.List();
    if (info.contentsFile.isEmpty()) {
        info.contentsFile = FirstWithExtension(objects, ".hhc");
    }
    if (info.indexFile.isEmpty()) {
        info.indexFile = FirstWithExtension(objects, ".hhk");
    }
}

std::vector<SitemapEntry> ReadSitemap(const ChmArchive& archive, const QByteArray& objectPath,
                                      const QByteArray& codePage) {
    if (objectPath.isEmpty()) {
        return {};
    }
    const ChmArchive::Object sitemap = archive.Read(objectPath);
    if (sitemap.status != ChmArchive::Status::Ok) {
        return {};
    }
    return ParseSitemap(DecodeHtml(sitemap.data, codePage));
}

TopicText TopicTextOf(const QByteArray& path, const QByteArray& html, const QByteArray& codePage) {
    const QString text = DecodeHtml(html, codePage);
    TopicText topic;
    topic.path = path;
    topic.title = TitleOf(text);
    if (topic.title.isEmpty()) {
        // A page "/html/intro.htm" without a title is listed as "intro.htm".
        topic.title = QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
    }
    topic.foldedTitle = Folded(topic.title);
    topic.foldedText = Folded(VisibleText(text));
    return topic;
}

std::shared_ptr<const TopicTexts>
TopicTexts::Read(const ChmArchive& archive, const QByteArray& codePage, const Progress& progress) {
    QList<QByteArray> pages = archive.List();
    pages.removeIf([](const QByteArray& path) { return !IsWebPage(path); });
    const int total = int(pages.size());
    QList<TopicText> topics;
    qsizetype kept = 0;
    // The limit is tested before each page, so the page that crosses it is still kept whole. It
    // counts characters of folded body text, not titles.
    for (int read = 0; read < total && kept <= kMaxTextPerFile; ++read) {
        const ChmArchive::Object page = archive.Read(pages[read]);
        if (page.status == ChmArchive::Status::Ok) {
            topics.append(TopicTextOf(pages[read], page.data, codePage));
            kept += topics.back().foldedText.size();
        }
        // Pages that could not be read are reported too. When the text limit ends the loop early,
        // the last report can have a count below `total`.
        if (progress && !progress(read + 1, total)) {
            return nullptr;
        }
    }
    return std::make_shared<const TopicTexts>(std::move(topics));
}

std::shared_ptr<const TopicTexts> CachedTopicTexts(const QByteArray& nativePath,
                                                   const ChmArchive& archive,
                                                   const QByteArray& codePage,
                                                   const TopicTexts::Progress& progress) {
    const QByteArray key = CacheKey(nativePath);
    TextCache& cache = Cache();
    {
        // Locked for the lookup only, so that reading one large file does not make other threads
        // wait for texts already held.
        const QMutexLocker lock(&cache.mutex);
        for (qsizetype i = 0; !key.isEmpty() && i < cache.held.size(); ++i) {
            if (cache.held[i].key == key) {
                cache.held.move(i, 0);
                return cache.held.front().texts;
            }
        }
    }
    std::shared_ptr<const TopicTexts> texts = TopicTexts::Read(archive, codePage, progress);
    if (!texts) {
        return nullptr;
    }
    const QMutexLocker lock(&cache.mutex);
    cache.held.prepend({key, texts});
    while (cache.held.size() > kHeldFiles) {
        // Callers still using the dropped texts keep them alive through their own shared pointer.
        cache.held.removeLast();
    }
    return texts;
}

void ClearTopicTextCache() {
    TextCache& cache = Cache();
    const QMutexLocker lock(&cache.mutex);
    cache.held.clear();
}

QList<SearchHit> Search(const TopicTexts& texts, const QString& words) {
    const QStringList wanted =
        Folded(words).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<SearchHit> hits;
    if (wanted.isEmpty()) {
        return hits;
    }
    for (const TopicText& topic : texts.Topics()) {
        SearchHit hit{topic.path, topic.title, 0, false};
        bool all = true;
        for (const QString& word : wanted) {
            const int inTitle = CountOf(topic.foldedTitle, word);
            const int inText = CountOf(topic.foldedText, word);
            // One missing word rules the topic out, whatever the others scored.
            if (inTitle + inText == 0) {
                all = false;
                break;
            }
            hit.inTitle = hit.inTitle || inTitle > 0;
            hit.matches += inTitle + inText;
        }
        if (all) {
            hits.append(hit);
        }
    }
    QCollator collator;
    // A topic with one match in its title comes before one with forty matches in its text alone.
    // Topics equal in all three respects stay in the order the archive listed them, because the
    // sort is stable.
    std::stable_sort(hits.begin(), hits.end(), [&](const SearchHit& a, const SearchHit& b) {
        if (a.inTitle != b.inTitle) {
            return a.inTitle;
        }
        if (a.matches != b.matches) {
            return a.matches > b.matches;
        }
        return collator.compare(a.title, b.title) < 0;
    });
    return hits;
}

} // namespace kelmora::chm
