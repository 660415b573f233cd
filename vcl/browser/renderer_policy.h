// When a pane's renderer is kept and when it is renewed (a fresh page in a fresh renderer).
// Every rule and every number of a pane renderer's life is here; the engine adapter
// (qtwebengine.h) gathers the facts, asks, and carries out what it is told.
//
// - A renderer past its memory budget, or whose page floods its console, loses its page at
//   once: one page costs at most its own pane. What the page keeps in the program's own
//   process (its Blobs' bytes: program_memory.h) counts against the same budget; and while
//   the program has grown too far, a page charged with a good part of it loses its page at
//   its next probe, until the program is back under its bound.
// - At a page change, a renderer that is stuck (still loading long after it was sent its
//   page) or busy (a script that never yields: no answer to the probe for a while) is
//   renewed before it is given the next page.
// - A renderer keeps part of every page it shows. Unless the pane has a browser's keys (and
//   so a history the user goes back in), one that has grown past what its first page took
//   is renewed at the next page, and one that grew as heavy pages make it grow has the
//   pane's next pages come in fresh renderers, so that memory stays flat while the user
//   pages.
// - The panes are given their pages together, and a change is as slow as its slowest pane:
//   at a change where another pane's renderer is renewed at the click, a renderer that has
//   grown a good part of the way to its limit is renewed with it (renewal_round.h), so that
//   renderers that grow alike are renewed at one change and not each at a change of its own.
// - A renewal at a page change puts a renderer's start on the user's wait. So while the
//   panes are idle, a pane whose renderer holds what heavy pages left behind prepares a
//   spare (idle_renewal.h): a fresh page and renderer that takes the pane's next address.
//   Only heavy renderers: a renderer that grew a little is renewed at its next page, which
//   costs less than the slower first pages of a young renderer would at every page, and a
//   spare at rest holds memory of its own (light renderers come due together, all nine
//   panes every few pages: their spares would cost more memory than their renewals cost
//   time).
#pragma once

#include "seam/seam.h"

#include <cstdint>

namespace vcl {

// The numbers. Tests replace them through the seam below.
struct TRendererLimits {
    // How often the renderer is probed (a script that only answers) and its memory read.
    int ProbeIntervalMs = 250;
    // A renderer that has not answered for this long is busy.
    int BusyMs = 1000;
    // How long a load may go on before the next page takes a fresh renderer instead.
    int StuckLoadMs = 1000;
    // How much resident memory a renderer may hold. A thumbnail of a saved page needs a
    // small part of it (about 100 MB for a page of 200 KB with its photos); a page that
    // takes more is taking the machine.
    std::int64_t BudgetBytes = std::int64_t(1) << 30;
    // How far the program's own memory may grow above the least it held before a page
    // charged with MinChargeBytes of the growth or more loses its page (a page charged less
    // is not renewed for it: the growth is the program's own). Without it the engine lets
    // the pages keep 2 GB of Blobs in the program, whatever the machine.
    std::int64_t ProgramGrowthBytes = std::int64_t(384) << 20;
    std::int64_t MinChargeBytes = std::int64_t(32) << 20;
    // A page that writes more than ConsoleLimit messages within ConsoleWindowMs floods its
    // console (console_bound.h).
    int ConsoleLimit = 2000;
    int ConsoleWindowMs = 1000;
    // A renderer whose own memory has grown by more than this since its first page is
    // renewed at its next page. The limit is the same for every page: what paging costs is
    // what the renderers keep beyond a fresh renderer with one page.
    std::int64_t MaxGrowthBytes = std::int64_t(2) << 20;
    // A renderer that has grown by more than this is renewed at a change where another
    // pane's renderer is renewed at the click.
    std::int64_t JoinGrowthBytes = std::int64_t(1) << 20;
    // A renderer that grew by more than this over its first page or two held heavy pages:
    // the pane's next HeavyRenewals pages each come in a fresh renderer, then it measures
    // again. A fresh renderer that started empty (a spare) and took more than this for its
    // page shows the same at once: its pane's next page comes in a fresh renderer too, so
    // that no renderer holds two heavy pages while the user pages through them.
    std::int64_t HeavyPageBytes = std::int64_t(4) << 20;
    int HeavyRenewals = 10;
    // Whether panes prepare spares while idle, once no pane is loading and none has started
    // or ended a load for IdleQuietMs, one pane every IdleStepMs (so that a click waits for
    // one step at most). The quiet time is short: the spares must be ready for a user who
    // looks at the page only briefly, and a spare started while the panes load would slow
    // them down.
    bool PrepareSpares = true;
    int IdleQuietMs = 100;
    int IdleStepMs = 15;
    // A renderer that used at most this much processor time (clock ticks) over a probe was
    // at rest: what the program gained meanwhile is not its page's doing (program_memory.h).
    long RestCpuTicks = 2;
    // A spare that has taken the pane's address shows once its page has loaded and its view
    // has drawn SpareFrames frames since (the first may still be the blank page before it),
    // SparePaintMs after the page loaded at the latest; or after SpareShowMs: a page that
    // takes long to load shows as it comes.
    int SpareFrames = 2;
    int SparePaintMs = 50;
    int SpareShowMs = 1000;
};
extern kelmora::Seam<TRendererLimits> RendererLimits;

// What the probe last read of a renderer. -1: not known (yet).
struct TRendererReadings {
    // Its own (not shared) resident memory now, once its first page was in, and while it
    // was up but had not been sent an address yet (a spare's).
    std::int64_t OwnBytes = -1;
    std::int64_t FirstPageOwnBytes = -1;
    std::int64_t EmptyOwnBytes = -1;
    // All its resident memory.
    std::int64_t ResidentBytes = -1;
    // Since it last answered the probe (or since it started).
    std::int64_t SinceAnswerMs = 0;
    // The processor time it used over the last probe, in clock ticks.
    long CpuTicks = -1;
    // How many pages it has finished loading (blank ones not counted).
    int PagesShown = 0;
    // What its page is charged in the program's own process, and how far the program's own
    // memory has grown (program_memory.h).
    std::int64_t ChargedBytes = 0;
    std::int64_t ProgramGrowthBytes = 0;
};

// What the pane knows about itself.
struct TPaneFacts {
    // A control with a browser's keys: the user goes back in its history.
    bool KeepsHistory = false;
    bool Loading = false;
    // Since it was last sent an address; -1: never.
    std::int64_t SinceLoadMs = -1;
    // It shows a blank page.
    bool Blank = false;
    // How many of the next pages are owed a fresh renderer for heavy pages.
    int HeavyRenewalsOwed = 0;
    bool ConsoleFlooded = false;
    // It has a spare.
    bool Preparing = false;
    // Another pane's renderer is renewed at the click at this page change.
    bool OthersRenewing = false;
};

// When the pane asks.
enum class TRendererMoment {
    Probe,    // the probe has read the renderer, or the page wrote to its console
    NextPage, // the pane is about to be given its next address
    Idle,     // the panes are idle
};

enum class TRendererAction {
    Keep,
    // A fresh renderer now: at a page change for the next page, otherwise the pane loses
    // its page.
    RenewNow,
    // The panes are idle: prepare a spare, a fresh renderer for the pane's next address.
    PrepareSpare,
};

struct TRendererDecision {
    TRendererAction Action = TRendererAction::Keep;
    // What the pane owes from now on.
    int HeavyRenewalsOwed = 0;
};

TRendererDecision DecideRenderer(TRendererMoment moment, const TRendererReadings& readings,
                                 const TPaneFacts& pane, const TRendererLimits& limits);
TRendererDecision DecideRenderer(TRendererMoment moment, const TRendererReadings& readings,
                                 const TPaneFacts& pane);

// Whether a load has gone on for longer than a page may take (it is stuck, and holds no
// idle work up).
bool LoadOverdue(const TPaneFacts& pane, const TRendererLimits& limits);

} // namespace vcl
