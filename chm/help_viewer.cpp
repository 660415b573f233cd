#include "chm/help_viewer.h"

#include "chm/chm_archive.h"
#include "chm/chm_url.h"
#include "chm/help_book.h"
#include "chm/help_links.h"
#include "chm/help_pages.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace kelmora::chm {
namespace {

constexpr int kMaxHits = 500;
// How many times a search that reads the file tells how far it got.
constexpr int kProgressSteps = 20;

QString Address(const QByteArray& nativePath, const QString& local) {
    const std::optional<QUrl> url = ResolveHelpLink(nativePath, local, true);
    return url ? QString::fromUtf8(url->toEncoded()) : QString();
}

QString NameOf(const QString& local) {
    return local.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
}

QJsonArray ContentsTree(const std::vector<SitemapEntry>& entries, const QByteArray& nativePath) {
    QJsonArray tree;
    for (const SitemapEntry& entry : entries) {
        const QString local = entry.topics.isEmpty() ? QString() : entry.topics.front().local;
        tree.append(QJsonObject{
            {QStringLiteral("n"), entry.name.isEmpty() ? NameOf(local) : entry.name},
            {QStringLiteral("u"), Address(nativePath, local)},
            {QStringLiteral("c"), ContentsTree(entry.children, nativePath)},
        });
    }
    return tree;
}

// A file without contents lists its pages by title.
QJsonArray TopicList(const TopicTexts& texts, const QByteArray& nativePath) {
    QList<const TopicText*> topics;
    for (const TopicText& topic : texts.Topics()) {
        topics.append(&topic);
    }
    QCollator collator;
    std::stable_sort(topics.begin(), topics.end(), [&](const TopicText* a, const TopicText* b) {
        return collator.compare(a->title, b->title) < 0;
    });
    QJsonArray list;
    for (const TopicText* topic : topics) {
        list.append(QJsonObject{
            {QStringLiteral("n"), topic->title},
            {QStringLiteral("u"),
             QString::fromUtf8(NativeTopicUrl(nativePath, topic->path).toEncoded())},
            {QStringLiteral("c"), QJsonArray()},
        });
    }
    return list;
}

void AddKeywords(const std::vector<SitemapEntry>& entries, int level, const QByteArray& nativePath,
                 QJsonArray& index) {
    for (const SitemapEntry& entry : entries) {
        QJsonArray topics;
        for (const SitemapTopic& topic : entry.topics) {
            const QString address = Address(nativePath, topic.local);
            if (!address.isEmpty()) {
                topics.append(QJsonObject{
                    {QStringLiteral("n"), topic.name.isEmpty() ? NameOf(topic.local) : topic.name},
                    {QStringLiteral("u"), address},
                });
            }
        }
        index.append(QJsonObject{
            {QStringLiteral("n"), entry.name},
            {QStringLiteral("l"), level},
            {QStringLiteral("t"), topics},
        });
        AddKeywords(entry.children, level + 1, nativePath, index);
    }
}

QJsonArray Hits(const QList<SearchHit>& hits, const QByteArray& nativePath) {
    QJsonArray list;
    for (const SearchHit& hit : hits.first(qMin(hits.size(), kMaxHits))) {
        list.append(QJsonObject{
            {QStringLiteral("n"), hit.title},
            {QStringLiteral("u"),
             QString::fromUtf8(NativeTopicUrl(nativePath, hit.path).toEncoded())},
        });
    }
    return list;
}

QByteArray Panel(const ChmArchive& archive, const QByteArray& nativePath, const QUrlQuery& query,
                 PageSink* sink) {
    HelpFileInfo info = ReadHelpFileInfo(archive);
    FindUnnamedSitemaps(archive, info);
    QJsonObject data{{QStringLiteral("title"), info.title}};
    QJsonArray contents =
        ContentsTree(ReadSitemap(archive, info.contentsFile, info.codePage), nativePath);
    if (contents.isEmpty()) {
        contents = TopicList(*CachedTopicTexts(nativePath, archive, info.codePage), nativePath);
    }
    data.insert(QStringLiteral("contents"), contents);
    QJsonArray index;
    AddKeywords(ReadSitemap(archive, info.indexFile, info.codePage), 0, nativePath, index);
    data.insert(QStringLiteral("index"), index);
    const bool searching = query.hasQueryItem(QStringLiteral("q"));
    data.insert(QStringLiteral("tab"),
                searching ? QStringLiteral("search") : QStringLiteral("contents"));
    if (!searching) {
        return PanelPage(data);
    }
    const QString words = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    data.insert(QStringLiteral("query"), words);
    auto results = [&](const TopicTexts& texts) {
        const QList<SearchHit> hits = Search(texts, words);
        return QJsonObject{{QStringLiteral("found"), hits.size()},
                           {QStringLiteral("hits"), Hits(hits, nativePath)}};
    };
    if (!sink) {
        const QJsonObject found = results(*CachedTopicTexts(nativePath, archive, info.codePage));
        for (auto it = found.begin(); it != found.end(); ++it) {
            data.insert(it.key(), it.value());
        }
        return PanelPage(data);
    }
    // The first search of a file reads every topic (seconds for a large file): the panel is
    // shown at once, saying so, with the count of topics read as it goes.
    const PanelStream stream;
    data.insert(QStringLiteral("searching"), true);
    sink->Write(stream.Start(data));
    const std::shared_ptr<const TopicTexts> texts =
        CachedTopicTexts(nativePath, archive, info.codePage, [&](int read, int total) {
            if (sink->Stopped()) {
                return false;
            }
            if (read % std::max(1, total / kProgressSteps) == 0) {
                sink->Write(stream.Progress(read, total));
            }
            return true;
        });
    if (texts) {
        sink->Write(stream.End(results(*texts)));
    }
    return {};
}

} // namespace

QByteArray FilePage(const ChmArchive& archive, const QByteArray& nativePath, const QUrlQuery& query,
                    PageSink* sink) {
    if (query.hasQueryItem(QStringLiteral("panel"))) {
        return Panel(archive, nativePath, query, sink);
    }
    const QByteArray topic = archive.DefaultTopic();
    if (topic.isEmpty()) {
        return ErrorPage(QFileInfo(QFile::decodeName(nativePath)).fileName(), {},
                         HelpFailure::NoTopic);
    }
    return ViewerOf(archive, nativePath, topic);
}

QByteArray ViewerOf(const ChmArchive& archive, const QByteArray& nativePath,
                    const QByteArray& topic) {
    QUrl file = NativeTopicUrl(nativePath, {});
    QUrl panel = file;
    panel.setQuery(QStringLiteral("panel"));
    return ViewerPage(ReadHelpFileInfo(archive).title, file, panel,
                      NativeTopicUrl(nativePath, topic));
}

} // namespace kelmora::chm
