#include "chm/web_link.h"

#include "chm/help_pages.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kelmora::chm {

namespace {

// A name nobody can guess: 128 random bits.
QByteArray Secret() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

} // namespace

QString WebLinkSchemeName() {
    return QStringLiteral("chm-web");
}

void RegisterWebLinkScheme() {
    const QByteArray name = WebLinkSchemeName().toLatin1();
    if (!QWebEngineUrlScheme::schemeByName(name).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(name);
    // A host per page makes an origin per page.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Shown in the frame of the help topic whose link it is: a local page, like the topic;
    // web pages cannot load it.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

WebLinkHandler::WebLinkHandler(std::function<void(const QUrl&)> openOutside, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), openOutside_(std::move(openOutside)) {}

QUrl WebLinkHandler::Offer(const QUrl& web) {
    const QString host = QString::fromLatin1(Secret());
    offered_[host] = Offered{web, Secret()};
    order_.push_back(host);
    if (order_.size() > kKept) {
        offered_.erase(order_.front());
        order_.pop_front();
    }
    QUrl url;
    url.setScheme(WebLinkSchemeName());
    url.setHost(host);
    url.setPath(QStringLiteral("/"));
    return url;
}

void WebLinkHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    const auto found = offered_.find(url.host());
    if (job->requestMethod() != "GET" || found == offered_.end()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const Offered& offered = found->second;
    if (url.path() == u"/open") {
        // The page stays; the address goes on only with the key that the page shows.
        const QByteArray key = QUrlQuery(url).queryItemValue(QStringLiteral("key")).toLatin1();
        if (key == offered.key && openOutside_)
            openOutside_(offered.web);
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        return;
    }
    if (url.path() != u"/") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QUrl open = url;
    open.setPath(QStringLiteral("/open"));
    open.setQuery(QStringLiteral("key=") + QString::fromLatin1(offered.key));
    auto* body = new QBuffer(job);
    body->setData(WebLinkPage(offered.web, open));
    body->open(QIODevice::ReadOnly);
    job->reply("text/html", body);
}

} // namespace kelmora::chm
