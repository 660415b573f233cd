// Keeps an eye on the renderer of one pane's page. A cheap probe, a script that only answers,
// goes to the page several times a second: a renderer that has not answered for a second is
// busy (a page whose script never yields), and the pane renews its page when it is given its
// next one. The renderer's resident memory is read at the same pace: a renderer past its
// budget has its page renewed at once, so that no page can take the machine's memory. And a
// renderer keeps part of every page it has shown: the check tells how much it has grown since
// its first page, so that the pane can renew it and memory stays flat while the user pages.
#pragma once

#include "vcl/seam.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class QWebEnginePage;

namespace vcl {

// How much resident memory a pane's renderer may hold. A thumbnail of a saved page needs a
// small part of it (about 100 MB for a page of 200 KB with its photos); a page that takes
// more is taking the machine.
struct TRendererBudget {
    std::int64_t ResidentBytes = std::int64_t(1) << 30;
};
extern Seam<TRendererBudget> RendererBudget;

class TRendererCheck : public QObject {
public:
    // Watches the page it is a child of; calls overBudget, from the event loop, when the
    // page's renderer holds more resident memory than the budget.
    TRendererCheck(QWebEnginePage* page, std::function<void()> overBudget);

    // No answer to a probe for longer than BusyMs.
    bool Busy() const;
    // How much the renderer's own (not shared) resident memory has grown since it showed its
    // first page; -1 before that.
    std::int64_t Growth() const;
    // How many pages the renderer has finished loading (blank ones not counted).
    int PagesShown() const { return pagesShown_; }
    // Whether the renderer was at rest over the last probe: it used almost no processor time
    // (QuietCpuTicks) and its own memory stayed within SteadyBytes. A page that still runs
    // its scripts, animates or allocates is not.
    bool Quiet() const { return quiet_; }

    static constexpr int ProbeIntervalMs = 250;
    static constexpr int BusyMs = 1000;
    // A renderer that has grown by more than this since its first page is renewed at its
    // next page. The limit is the same for every page: what paging costs is what the
    // renderers keep beyond a fresh renderer with one page, and heavy pages leave the most.
    static constexpr std::int64_t MaxGrowthBytes = std::int64_t(2) << 20;
    static constexpr std::int64_t SteadyBytes = std::int64_t(1) << 20;
    static constexpr long QuietCpuTicks = 2;

private:
    void Tick();
    QWebEnginePage* page_;
    std::function<void()> overBudget_;
    QTimer timer_;
    QElapsedTimer lastAnswer_;
    bool reported_ = false;
    int pagesShown_ = 0;
    std::int64_t firstPageBytes_ = -1;
    std::int64_t lastOwnBytes_ = -1;
    long lastCpuTicks_ = -1;
    bool quiet_ = false;
};

} // namespace vcl
