#include "chm/chm_handler.h"

#include "chm/chm_archive.h"
#include "chm/chm_content.h"
#include "chm/chm_url.h"

#include <QBuffer>
#include <QMap>
#include <QWebEngineUrlRequestJob>

namespace kelmora::chm {
namespace {

// Whether the engine asked for a page or frame: it then accepts HTML first. Images, stylesheets
// and scripts are asked for with other types, and a request without the header counts as a page.
bool AsksForDocument(const QWebEngineUrlRequestJob* job) {
    const QByteArray accept = job->requestHeaders().value("Accept");
    return accept.isEmpty() || accept.startsWith("text/html");
}

} // namespace

HelpSchemeHandler::HelpSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void HelpSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<HelpLocation> location = LocateTopic(job->requestUrl());
    if (!location) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const std::unique_ptr<ChmArchive> archive = ChmArchive::Open(location->filePath);
    if (!archive) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    if (location->topic.isEmpty()) {
        const QByteArray topic = archive->DefaultTopic();
        if (topic.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        } else {
            job->redirect(TopicUrl(location->filePath, topic));
        }
        return;
    }
    const ChmArchive::Object object = archive->Read(location->topic);
    switch (object.status) {
    case ChmArchive::Status::Missing:
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    case ChmArchive::Status::Corrupt:
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    case ChmArchive::Status::Ok:
        break;
    }
    const QByteArray type = MimeTypeFor(location->topic, AsksForDocument(job));
    // The job owns the buffer, which must outlive the engine's reading of it.
    auto* body = new QBuffer(job);
    body->setData(type == "text/html" ? WithContentPolicy(object.data) : object.data);
    body->open(QIODevice::ReadOnly);
    job->reply(type, body);
}

} // namespace kelmora::chm
