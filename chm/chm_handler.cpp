#include "chm/chm_handler.h"

#include "chm/chm_archive.h"
#include "chm/chm_content.h"
#include "chm/chm_url.h"

#include <QBuffer>
#include <QMap>
#include <QPointer>
#include <QWebEngineUrlRequestJob>

namespace kelmora::chm {
namespace {

// What a request comes to: a failure, a redirect or a body of some type.
struct Outcome {
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QUrl redirect;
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

// Runs on a worker thread: everything here may wait on the help-file reader.
Outcome Serve(const QUrl& url, bool asDocument) {
    const std::optional<HelpLocation> location = LocateTopic(url);
    if (!location) {
        return Failure(QWebEngineUrlRequestJob::UrlNotFound);
    }
    const std::unique_ptr<ChmArchive> archive = ChmArchive::OpenNative(location->nativePath);
    if (!archive) {
        return Failure(QWebEngineUrlRequestJob::RequestFailed);
    }
    if (location->topic.isEmpty()) {
        const QByteArray topic = archive->DefaultTopic();
        if (topic.isEmpty()) {
            return Failure(QWebEngineUrlRequestJob::UrlNotFound);
        }
        Outcome outcome;
        outcome.redirect = NativeTopicUrl(location->nativePath, topic);
        return outcome;
    }
    ChmArchive::Object object = archive->Read(location->topic);
    switch (object.status) {
    case ChmArchive::Status::Missing:
        return Failure(QWebEngineUrlRequestJob::UrlNotFound);
    case ChmArchive::Status::Corrupt:
        return Failure(QWebEngineUrlRequestJob::RequestFailed);
    case ChmArchive::Status::Ok:
        break;
    }
    Outcome outcome;
    outcome.type = MimeTypeFor(location->topic, asDocument);
    outcome.body =
        outcome.type == "text/html" ? WithContentPolicy(object.data) : std::move(object.data);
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
                if (outcome.redirect.isValid()) {
                    pending->redirect(outcome.redirect);
                    return;
                }
                const quint64 size = quint64(outcome.body.size());
                if (held_ + size > kReplyBudget) {
                    pending->fail(QWebEngineUrlRequestJob::RequestFailed);
                    return;
                }
                held_ += size;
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
