#include "chm/chm_handler.h"

#include "chm/chm_archive.h"
#include "chm/chm_content.h"
#include "chm/chm_url.h"
#include "chm/help_book.h"
#include "chm/help_links.h"
#include "chm/help_pages.h"
#include "chm/help_text.h"
#include "chm/help_viewer.h"
#include "chm/streamed_body.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

#include <optional>

namespace kelmora::chm {

// What a request comes to: a failure or a body of some type.
struct HelpSchemeHandler::Outcome {
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QByteArray type;
    QByteArray body;
};

namespace {

using Outcome = HelpSchemeHandler::Outcome;

Outcome Failure(QWebEngineUrlRequestJob::Error error) {
    Outcome outcome;
    outcome.error = error;
    return outcome;
}

// Whether the engine asked for a page or frame: it then accepts HTML first. Images, stylesheets
// and scripts are asked for with other types, and a request without the header counts as a page.
bool AsksForDocument(const QWebEngineUrlRequestJob* job) {
    const QByteArray accept = job->requestHeaders().value("Accept");
    return accept.isEmpty() || accept.startsWith("text/html");
}

Outcome Page(QByteArray html) {
    Outcome outcome;
    outcome.type = "text/html";
    outcome.body = std::move(html);
    return outcome;
}

// A page asked for gets our page saying what failed; anything else fails with `error`.
Outcome Failure(bool asDocument, const QString& fileName, const QByteArray& topic,
                HelpFailure failure, QWebEngineUrlRequestJob::Error error) {
    return asDocument ? Page(ErrorPage(fileName, QString::fromUtf8(topic), failure))
                      : Failure(error);
}

// For an address that names no existing help file, the file and topic it meant: the path up to
// its first segment that ends in ".chm" and is no folder (else the last that ends so), and the
// rest.
std::pair<QString, QByteArray> MeantFileAndTopic(const QUrl& url) {
    const QString path = url.path(QUrl::FullyDecoded);
    qsizetype meant = -1;
    for (qsizetype end = path.indexOf(QLatin1Char('/'), 1);;
         end = path.indexOf(QLatin1Char('/'), end + 1)) {
        const QString candidate = end < 0 ? path : path.left(end);
        if (candidate.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive)) {
            meant = candidate.size();
            if (!QFileInfo(candidate).isDir()) {
                break;
            }
        }
        if (end < 0) {
            break;
        }
    }
    if (meant < 0) {
        meant = path.size();
    }
    return {QFileInfo(path.left(meant)).fileName(), path.mid(meant).toUtf8()};
}

// The query of a form's address, whose spaces come as '+'.
QUrlQuery FormQuery(const QUrl& url) {
    QString query = url.query(QUrl::FullyEncoded);
    query.replace(QLatin1Char('+'), QLatin1String("%20"));
    return QUrlQuery(query);
}

// The web address a query item holds; empty unless it is http or https with a host.
QUrl WebAddressIn(const QUrlQuery& query, const char* item) {
    const QUrl web(query.queryItemValue(QString::fromLatin1(item), QUrl::FullyDecoded),
                   QUrl::StrictMode);
    const QString scheme = web.scheme().toLower();
    const bool isWeb =
        web.isValid() && !web.host().isEmpty() && (scheme == u"http" || scheme == u"https");
    return isWeb ? web : QUrl();
}

// The web address whose page of ours a document request asks for (help_links.h); empty for
// any other request. It reads no help file.
QUrl WebLinkIn(const QUrl& url, bool asDocument) {
    if (!asDocument || !LocateTopic(url)) {
        return {};
    }
    return WebAddressIn(FormQuery(url), kWebLinkItem);
}

// Runs on a worker thread: everything here may wait on the help-file reader.
Outcome Serve(const QUrl& url, bool asDocument, PageSink* sink = nullptr) {
    const std::optional<HelpLocation> location = LocateTopic(url);
    if (!location) {
        const auto [fileName, topic] = MeantFileAndTopic(url);
        return Failure(asDocument, fileName, topic, HelpFailure::FileMissing,
                       QWebEngineUrlRequestJob::UrlNotFound);
    }
    const QString fileName = QFileInfo(location->filePath).fileName();
    const std::unique_ptr<ChmArchive> archive = ChmArchive::OpenNative(location->nativePath);
    if (!archive) {
        return Failure(asDocument, fileName, location->topic, HelpFailure::FileDamaged,
                       QWebEngineUrlRequestJob::RequestFailed);
    }
    if (location->topic.isEmpty()) {
        return asDocument ? Page(FilePage(*archive, location->nativePath, FormQuery(url), sink))
                          : Failure(QWebEngineUrlRequestJob::UrlNotFound);
    }
    if (asDocument && FormQuery(url).hasQueryItem(QStringLiteral("viewer"))) {
        return Page(ViewerOf(*archive, location->nativePath, location->topic));
    }
    ChmArchive::Object object = archive->Read(location->topic);
    switch (object.status) {
    case ChmArchive::Status::Missing:
        return Failure(asDocument, fileName, location->topic, HelpFailure::TopicMissing,
                       QWebEngineUrlRequestJob::UrlNotFound);
    case ChmArchive::Status::Corrupt:
        return Failure(asDocument, fileName, location->topic, HelpFailure::TopicDamaged,
                       QWebEngineUrlRequestJob::RequestFailed);
    case ChmArchive::Status::Ok:
        break;
    }
    Outcome outcome;
    outcome.type = MimeTypeFor(location->topic, asDocument);
    if (outcome.type == "text/css") {
        outcome.body = WithStylesheetLinksResolved(object.data, location->nativePath);
        return outcome;
    }
    if (outcome.type != "text/html") {
        outcome.body = std::move(object.data);
        return outcome;
    }
    // A page that names no charset is shown in the one it is searched by.
    const QByteArray charset = ImpliedEncoding(object.data, ReadHelpFileInfo(*archive).codePage);
    outcome.body = WithContentPolicy(
        WithStylesheetLinksResolved(WithHelpLinksResolved(object.data, location->nativePath),
                                    location->nativePath),
        charset);
    return outcome;
}

} // namespace

HelpSchemeHandler::HelpSchemeHandler(std::function<QUrl(const QUrl&)> webLinkPage, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), webLinkPage_(std::move(webLinkPage)) {
    // One request at a time: they all go to the one reader process.
    workers_.setMaxThreadCount(1);
}

HelpSchemeHandler::~HelpSchemeHandler() {
    workers_.clear();
    workers_.waitForDone();
}

bool HelpSchemeHandler::Take(quint64 size) {
    const auto now = std::chrono::steady_clock::now();
    while (!recent_.empty() && now - recent_.front().first > kWindow) {
        recentBytes_ -= recent_.front().second;
        recent_.pop_front();
    }
    if (held_ + size > kReplyBudget || recentBytes_ + size > kWindowBudget) {
        return false;
    }
    held_ += size;
    recentBytes_ += size;
    recent_.emplace_back(now, size);
    return true;
}

void HelpSchemeHandler::Answer(QWebEngineUrlRequestJob* job, const Outcome& outcome) {
    if (outcome.error != QWebEngineUrlRequestJob::NoError) {
        job->fail(outcome.error);
        return;
    }
    const quint64 size = quint64(outcome.body.size());
    if (!Take(size)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The job owns the buffer, which must outlive the engine's reading of it.
    auto* body = new QBuffer(job);
    QObject::connect(body, &QObject::destroyed, this, [this, size] { held_ -= size; });
    body->setData(outcome.body);
    body->open(QIODevice::ReadOnly);
    job->reply(outcome.type, body);
}

void HelpSchemeHandler::StreamSearch(QWebEngineUrlRequestJob* job, const QUrl& url) {
    auto* body = new StreamedBody(job);
    auto written = std::make_shared<quint64>(0);
    QObject::connect(body, &QObject::destroyed, this, [this, written] { held_ -= *written; });
    job->reply("text/html", body);
    // The pieces are handed to the body on the main thread, within the budgets, each once the
    // next is made: the last goes with the end of the body.
    class Sink : public PageSink {
    public:
        Sink(HelpSchemeHandler* handler, StreamedBody* body, std::shared_ptr<quint64> written)
            : handler_(handler), body_(body), gone_(body->Gone()), written_(std::move(written)) {}
        void Write(const QByteArray& piece) override {
            if (piece.isEmpty()) {
                return;
            }
            Hand(std::exchange(held_, piece), false);
        }
        bool Stopped() const override { return gone_->load(); }
        void Finish() { Hand(std::exchange(held_, {}), true); }

    private:
        void Hand(const QByteArray& piece, bool last) {
            QMetaObject::invokeMethod(
                handler_,
                [handler = handler_, body = body_, written = written_, piece, last] {
                    if (body.isNull()) {
                        return;
                    }
                    if (!handler->Take(quint64(piece.size()))) {
                        body->Finish();
                        return;
                    }
                    *written += quint64(piece.size());
                    if (last) {
                        body->Finish(piece);
                    } else {
                        body->Append(piece);
                    }
                },
                Qt::QueuedConnection);
        }
        HelpSchemeHandler* handler_;
        QPointer<StreamedBody> body_;
        std::shared_ptr<const std::atomic<bool>> gone_;
        std::shared_ptr<quint64> written_;
        QByteArray held_;
    };
    workers_.start([this, url, sink = std::make_shared<Sink>(this, body, written)] {
        const Outcome outcome = Serve(url, true, sink.get());
        sink->Write(outcome.body);
        sink->Finish();
    });
}

void HelpSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    const bool asDocument = AsksForDocument(job);
    // A link to the web leads on to our page about it, at once, whatever search is running.
    if (const QUrl web = WebLinkIn(url, asDocument); !web.isEmpty()) {
        if (webLinkPage_) {
            job->redirect(webLinkPage_(web));
        } else {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
        }
        return;
    }
    if (asDocument && FormQuery(url).hasQueryItem(QStringLiteral("q"))) {
        StreamSearch(job, url);
        return;
    }
    const QPointer<QWebEngineUrlRequestJob> pending(job);
    workers_.start([this, pending, url, asDocument] {
        Outcome outcome = Serve(url, asDocument);
        QMetaObject::invokeMethod(
            this,
            [this, pending, outcome = std::move(outcome)] {
                // The engine drops a job whose page went away meanwhile.
                if (!pending.isNull()) {
                    Answer(pending, outcome);
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace kelmora::chm
