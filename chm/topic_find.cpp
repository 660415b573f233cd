#include "chm/topic_find.h"

#include "chm/chm_url.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace kelmora::chm {
namespace {

const QString& FindScript() {
    static const QString script = [] {
        QFile file(QStringLiteral(":/kelmora/chm/topic_find.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

// The viewer is the page of a help file's own address, or of a topic's with "viewer".
bool ShowsViewer(const QUrl& url) {
    if (url.scheme() != SchemeName()) {
        return false;
    }
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("viewer"))) {
        return true;
    }
    const std::optional<HelpLocation> location = LocateTopic(url);
    return location && location->topic.isEmpty() && !query.hasQueryItem(QStringLiteral("panel"));
}

} // namespace

bool FindInHelpTopic(QWebEnginePage* page, const QString& text, bool forward,
                     std::function<void(int current, int matches)> done) {
    if (!page || !ShowsViewer(page->url()) || FindScript().isEmpty()) {
        return false;
    }
    const QString call =
        QStringLiteral("\nkelmoraFindInTopic(%1, %2)")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1),
                 forward ? QStringLiteral("true") : QStringLiteral("false"));
    page->runJavaScript(FindScript() + call, QWebEngineScript::ApplicationWorld,
                        [done = std::move(done)](const QVariant& result) {
                            const QVariantList found = result.toList();
                            if (done && found.size() == 2) {
                                done(found[0].toInt(), found[1].toInt());
                            }
                        });
    return true;
}

} // namespace kelmora::chm
