#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace kelmora::chm {

// The pages the help scheme makes itself, besides the topics it serves from the files.

// Width in CSS pixels of the side panel; the topic is shown right of it, past a 1-pixel line.
inline constexpr int kPanelWidth = 260;

// The page a help file's address opens: the side panel (`panelUrl`) beside the topic
// (`topicUrl`) of the file at `fileUrl`. The panel is a sandboxed frame: it gets an origin of its
// own, so topics, which share the scheme's origin with this page, cannot reach into it. The page
// passes the panel's requests to show a topic on to the topic frame, tells the panel which topic is
// shown after every load, and takes the topic's title. When a link leads the topic part into
// another help file, the page becomes that file's viewer.
QByteArray ViewerPage(const QString& title, const QUrl& fileUrl, const QUrl& panelUrl,
                      const QUrl& topicUrl);

// The side panel with its three tabs, from `data`: "title"; "tab" (the tab to show: "contents",
// "index" or "search"); "contents", a tree of {"n": name, "u": address, "c": children};
// "index", a list of {"n": keyword, "l": level, "t": [{"n": name, "u": address}]}; and for a
// search "query", "found" (how many topics) and "hits", a list of {"n": title, "u": address}
// (the first of them).
QByteArray PanelPage(const QJsonObject& data);

// The side panel's page in pieces, for a search that reads every topic of the file first: the
// panel saying "検索中…", the count of topics read as it goes, and the hits at the end. Esc in
// the panel or the viewer stops it (the page's loading), and the panel says so.
class PanelStream {
public:
    PanelStream();
    // The panel from `data` as PanelPage takes it, with "searching": true instead of the hits.
    QByteArray Start(const QJsonObject& data) const;
    QByteArray Progress(int read, int total) const;
    // The rest of the page: `results` holds "found" and "hits" as PanelPage's data does.
    QByteArray End(const QJsonObject& results) const;

private:
    QByteArray nonce_;
};

// Our page about a topic's link to `web`, a page on the web that topics may not show: the
// address, and a button "システムのブラウザで開く" that loads `openUrl` (the request that has the
// address opened in the system's browser) once the page has been in full view for half a
// second (web_link.js), in Japanese.
QByteArray WebLinkPage(const QUrl& web, const QUrl& openUrl);

// Why a page of a help file could not be shown.
enum class HelpFailure {
    FileMissing,  // no such help file
    FileDamaged,  // the file cannot be opened as a help file
    TopicMissing, // the file holds no such topic
    TopicDamaged, // the topic's data cannot be read
    NoTopic,      // the file holds no page to show
};

// Our own page saying which topic (`topic`, empty for the file itself) of the file called
// `fileName` failed and why, in Japanese.
QByteArray ErrorPage(const QString& fileName, const QString& topic, HelpFailure failure);

} // namespace kelmora::chm
