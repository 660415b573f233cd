#include "vcl/browser/renderer_check.h"

#include "vcl/browser/program_memory.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vcl {

namespace {

// The resident memory of a process in bytes, all of it and only what it does not share with
// others (files and shared memory left out); -1 when it cannot be read.
struct TResident {
    std::int64_t all = -1;
    std::int64_t own = -1;
};

const std::int64_t PageBytes = sysconf(_SC_PAGESIZE);

// From the first fields of statm: the process's size, its resident part and the resident part
// it shares, in pages. Reading it costs no walk over the mappings.
TResident residentOf(std::int64_t pid) {
    if (pid <= 0)
        return {};
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return {};
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    const int read = std::fscanf(f, "%lld %lld %lld", &size, &resident, &shared);
    std::fclose(f);
    if (read != 3 || resident < 0 || shared < 0)
        return {};
    return {resident * PageBytes, (resident - shared) * PageBytes};
}

// The processor time a process has used, in clock ticks; -1 when it cannot be read.
long cpuTicks(std::int64_t pid) {
    if (pid <= 0)
        return -1;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return -1;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The process's name, in parentheses, may hold spaces and parentheses: the fields are
    // counted from the last ')'. User and system time are the 14th and 15th fields.
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    long user = -1;
    long system = -1;
    if (!end ||
        std::sscanf(end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user,
                    &system) != 2 ||
        user < 0 || system < 0)
        return -1;
    return user + system;
}

} // namespace

TRendererCheck::TRendererCheck(QWebEnginePage* page, std::function<void()> probed)
    : QObject(page), page_(page), probed_(std::move(probed)), account_(ProgramMemory->Open()) {
    lastAnswer_.start();
    timer_.setInterval(RendererLimits->ProbeIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, &TRendererCheck::Tick);
    timer_.start();
    QObject::connect(page, &QWebEnginePage::loadStarted, this, [this] { sent_ = true; });
    QObject::connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && page_->url().scheme() != QStringLiteral("about"))
            ++last_.PagesShown;
    });
}

TRendererCheck::~TRendererCheck() {
    ProgramMemory->Close(account_);
}

TRendererReadings TRendererCheck::Readings() const {
    TRendererReadings r = last_;
    r.SinceAnswerMs = lastAnswer_.elapsed();
    return r;
}

TRendererReadings TRendererCheck::ReadNow() const {
    TRendererReadings r = Readings();
    r.OwnBytes = residentOf(page_->renderProcessPid()).own;
    return r;
}

void TRendererCheck::Tick() {
    // A probe lost on the way (a document replaced before it answered) costs nothing: the
    // next one answers. Only a renderer that answers none of them for a while is busy.
    QPointer<TRendererCheck> self(this);
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::MainWorld, [self](const QVariant&) {
        if (self)
            self->lastAnswer_.start();
    });
    const qint64 pid = page_->renderProcessPid();
    const TResident resident = residentOf(pid);
    const long cpu = cpuTicks(pid);
    last_.CpuTicks = cpu >= 0 && lastCpuTicks_ >= 0 ? std::max(0L, cpu - lastCpuTicks_) : -1;
    lastCpuTicks_ = cpu;
    last_.OwnBytes = resident.own;
    last_.ResidentBytes = resident.all;
    TProgramMemory& program = *ProgramMemory;
    // What the program gains while a renderer rests is not its page's doing.
    program.Probed(account_, last_.CpuTicks > RendererLimits->RestCpuTicks ? last_.CpuTicks : 0);
    last_.ChargedBytes = program.Charge(account_);
    last_.ProgramGrowthBytes = program.Growth();
    // What an empty renderer holds, until it is sent its first address (a spare's).
    if (!sent_ && resident.own > 0)
        last_.EmptyOwnBytes = resident.own;
    // What the renderer holds once its first page is in, a tick after that page finished.
    if (last_.PagesShown > 0 && last_.FirstPageOwnBytes < 0)
        last_.FirstPageOwnBytes = resident.own;
    probed_();
}

} // namespace vcl
