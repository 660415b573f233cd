#include "chm/chm_handler.h"

#include "chm/chm_archive.h"
#include "chm/chm_content.h"
#include "chm/chm_url.h"
#include "chm/help_book.h"
#include "chm/help_links.h"
#include "chm/help_pages.h"
#include "chm/help_text.h"
#include "chm/help_viewer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

namespace kelmora::chm {
namespace {

// What a request comes to: a failure or a body of some type.
struct Outcome {
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QByteArray type;
    QByteArray body;
};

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

// Runs on a worker thread: everything here may wait on the help-file reader.
Outcome Serve(const QUrl& url, bool asDocument) {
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
        return asDocument ? Page(FilePage(*archive, location->nativePath, FormQuery(url)))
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

HelpSchemeHandler::HelpSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {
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

void HelpSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QPointer<QWebEngineUrlRequestJob> pending(job);
    const QUrl url = job->requestUrl();
    const bool asDocument = AsksForDocument(job);
    workers_.start([this, pending, url, asDocument] {
        Outcome outcome = Serve(url, asDocument);
        QMetaObject::invokeMethod(
            this,
            [this, pending, outcome = std::move(outcome)] {
                // The engine drops a job whose page went away meanwhile.
                if (pending.isNull()) {
                    return;
                }
                if (outcome.error != QWebEngineUrlRequestJob::NoError) {
                    pending->fail(outcome.error);
                    return;
                }
                const quint64 size = quint64(outcome.body.size());
                if (!Take(size)) {
                    pending->fail(QWebEngineUrlRequestJob::RequestFailed);
                    return;
                }
                // The job owns the buffer, which must outlive the engine's reading of it.
                auto* body = new QBuffer(pending.data());
                QObject::connect(body, &QObject::destroyed, this, [this, size] { held_ -= size; });
                body->setData(outcome.body);
                body->open(QIODevice::ReadOnly);
                pending->reply(outcome.type, body);
            },
            Qt::QueuedConnection);
    });
}

} // namespace kelmora::chm
