#include "vcl/browser/renderer_check.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vcl {

Seam<TRendererBudget> RendererBudget{[] { return std::make_unique<TRendererBudget>(); }};

std::int64_t ResidentBytes(std::int64_t pid) {
    if (pid <= 0)
        return -1;
    // The second field of statm is the resident size in pages; reading it costs no walk
    // over the process's mappings.
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return -1;
    long long size = 0;
    long long resident = -1;
    const int read = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    if (read != 2 || resident < 0)
        return -1;
    return resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

TRendererCheck::TRendererCheck(QWebEnginePage* page, std::function<void()> overBudget)
    : QObject(page), page_(page), overBudget_(std::move(overBudget)) {
    lastAnswer_.start();
    timer_.setInterval(ProbeIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, &TRendererCheck::Tick);
    timer_.start();
}

bool TRendererCheck::Busy() const {
    return lastAnswer_.hasExpired(BusyMs);
}

void TRendererCheck::Tick() {
    // A probe lost on the way (a document replaced before it answered) costs nothing: the
    // next one answers. Only a renderer that answers none of them for a second is busy.
    QPointer<TRendererCheck> self(this);
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::MainWorld, [self](const QVariant&) {
        if (self)
            self->lastAnswer_.start();
    });
    if (reported_ || ResidentBytes(page_->renderProcessPid()) <= RendererBudget->ResidentBytes)
        return;
    reported_ = true;
    // The page (and this check with it) is replaced there, outside this call.
    QTimer::singleShot(0, page_->parent(), overBudget_);
}

} // namespace vcl
