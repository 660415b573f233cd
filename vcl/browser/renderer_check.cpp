#include "vcl/browser/renderer_check.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vcl {

Seam<TRendererBudget> RendererBudget{[] { return std::make_unique<TRendererBudget>(); }};

namespace {

// The first fields of statm: the process's size, its resident part and the resident part it
// shares (files, shared memory), in pages. Reading it costs no walk over the mappings.
bool residentPages(std::int64_t pid, long long& resident, long long& shared) {
    if (pid <= 0)
        return false;
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    long long size = 0;
    const int read = std::fscanf(f, "%lld %lld %lld", &size, &resident, &shared);
    std::fclose(f);
    return read == 3 && resident >= 0 && shared >= 0;
}

const std::int64_t PageBytes = sysconf(_SC_PAGESIZE);

} // namespace

std::int64_t ResidentBytes(std::int64_t pid) {
    long long resident = 0;
    long long shared = 0;
    return residentPages(pid, resident, shared) ? resident * PageBytes : -1;
}

std::int64_t OwnResidentBytes(std::int64_t pid) {
    long long resident = 0;
    long long shared = 0;
    return residentPages(pid, resident, shared) ? (resident - shared) * PageBytes : -1;
}

TRendererCheck::TRendererCheck(QWebEnginePage* page, std::function<void()> overBudget)
    : QObject(page), page_(page), overBudget_(std::move(overBudget)) {
    lastAnswer_.start();
    timer_.setInterval(ProbeIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, &TRendererCheck::Tick);
    timer_.start();
    QObject::connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && page_->url().scheme() != QStringLiteral("about"))
            ++pagesShown_;
    });
}

bool TRendererCheck::Busy() const {
    return lastAnswer_.hasExpired(BusyMs);
}

std::int64_t TRendererCheck::Growth() const {
    if (firstPageBytes_ <= 0)
        return -1;
    const std::int64_t now = OwnResidentBytes(page_->renderProcessPid());
    return now < 0 ? -1 : now - firstPageBytes_;
}

void TRendererCheck::Tick() {
    // A probe lost on the way (a document replaced before it answered) costs nothing: the
    // next one answers. Only a renderer that answers none of them for a second is busy.
    QPointer<TRendererCheck> self(this);
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::MainWorld, [self](const QVariant&) {
        if (self)
            self->lastAnswer_.start();
    });
    // What the renderer holds once its first page is in, a tick after that page finished.
    if (pagesShown_ > 0 && firstPageBytes_ < 0)
        firstPageBytes_ = OwnResidentBytes(page_->renderProcessPid());
    if (reported_ || ResidentBytes(page_->renderProcessPid()) <= RendererBudget->ResidentBytes)
        return;
    reported_ = true;
    // The page (and this check with it) is replaced there, outside this call.
    QTimer::singleShot(0, page_->parent(), overBudget_);
}

} // namespace vcl
