#include "vcl/browser/renderer_policy.h"

namespace vcl {

kelmora::Seam<TRendererLimits> RendererLimits{[] { return std::make_unique<TRendererLimits>(); }};

namespace {

using Action = TRendererAction;

// How much the renderer's own memory has grown since its first page; -1 before that.
std::int64_t growth(const TRendererReadings& r) {
    if (r.FirstPageOwnBytes <= 0 || r.OwnBytes < 0)
        return -1;
    return r.OwnBytes - r.FirstPageOwnBytes;
}

// What its first page took of a renderer that started empty; -1 when not known. Until the
// first page's share has been taken, what the renderer holds now stands for it.
std::int64_t firstPageCost(const TRendererReadings& r) {
    if (r.EmptyOwnBytes <= 0 || r.PagesShown <= 0)
        return -1;
    const std::int64_t withPage = r.FirstPageOwnBytes > 0 ? r.FirstPageOwnBytes : r.OwnBytes;
    return withPage > 0 ? withPage - r.EmptyOwnBytes : -1;
}

bool heavyFirstPage(const TRendererReadings& r, const TRendererLimits& limits) {
    return firstPageCost(r) > limits.HeavyPageBytes;
}

bool busy(const TRendererReadings& r, const TRendererLimits& limits) {
    return r.SinceAnswerMs > limits.BusyMs;
}

bool owesHeavyRenewal(const TRendererReadings& r, const TPaneFacts& pane) {
    return pane.HeavyRenewalsOwed > 0 && r.PagesShown > 0;
}

// Whether the renderer holds what heavy pages leave behind, or started empty and its page
// was a heavy one.
bool holdsHeavyPages(const TRendererReadings& r, const TPaneFacts& pane,
                     const TRendererLimits& limits) {
    return growth(r) > limits.HeavyPageBytes || owesHeavyRenewal(r, pane) ||
           heavyFirstPage(r, limits);
}

TRendererDecision atProbe(const TRendererReadings& r, const TPaneFacts& pane,
                          const TRendererLimits& limits) {
    const bool overBudget = r.ResidentBytes + r.ChargedBytes > limits.BudgetBytes;
    const bool holdsProgramGrowth =
        r.ProgramGrowthBytes > limits.ProgramGrowthBytes && r.ChargedBytes >= limits.MinChargeBytes;
    return {overBudget || holdsProgramGrowth || pane.ConsoleFlooded ? Action::RenewNow
                                                                    : Action::Keep,
            pane.HeavyRenewalsOwed};
}

TRendererDecision atNextPage(const TRendererReadings& r, const TPaneFacts& pane,
                             const TRendererLimits& limits) {
    const int owed = pane.HeavyRenewalsOwed;
    if ((pane.Loading && LoadOverdue(pane, limits)) || busy(r, limits))
        return {Action::RenewNow, owed};
    if (pane.KeepsHistory)
        return {Action::Keep, owed};
    const std::int64_t grown = growth(r);
    if (grown > limits.MaxGrowthBytes) {
        // What a page leaves behind shows only once the next page is in: a renderer that
        // grew this much over its first page or two had heavy pages, and the pane's next
        // pages get fresh renderers before they can grow.
        const bool heavy = r.PagesShown <= 2 && grown > limits.HeavyPageBytes;
        return {Action::RenewNow, heavy ? limits.HeavyRenewals : owed};
    }
    if (owesHeavyRenewal(r, pane))
        return {Action::RenewNow, owed - 1};
    // Kept for the next page, a renderer with a heavy page would hold two, and more yet
    // while the next one loads.
    if (heavyFirstPage(r, limits))
        return {Action::RenewNow, owed};
    // Renewed now, it will not be due at a later change of its own.
    if (pane.OthersRenewing && grown > limits.JoinGrowthBytes)
        return {Action::RenewNow, owed};
    return {Action::Keep, owed};
}

TRendererDecision atIdle(const TRendererReadings& r, const TPaneFacts& pane,
                         const TRendererLimits& limits) {
    const int owed = pane.HeavyRenewalsOwed;
    // The spare changes nothing the pane shows: a page scrolled, in use or still at work
    // keeps its place and its renderer until the pane's next page.
    const bool wanted = limits.PrepareSpares && !pane.KeepsHistory && !pane.Blank &&
                        !pane.Preparing && holdsHeavyPages(r, pane, limits);
    return {wanted ? Action::PrepareSpare : Action::Keep, owed};
}

} // namespace

bool LoadOverdue(const TPaneFacts& pane, const TRendererLimits& limits) {
    return pane.SinceLoadMs > limits.StuckLoadMs;
}

TRendererDecision DecideRenderer(TRendererMoment moment, const TRendererReadings& readings,
                                 const TPaneFacts& pane, const TRendererLimits& limits) {
    switch (moment) {
    case TRendererMoment::Probe:
        return atProbe(readings, pane, limits);
    case TRendererMoment::NextPage:
        return atNextPage(readings, pane, limits);
    case TRendererMoment::Idle:
        return atIdle(readings, pane, limits);
    }
    return {Action::Keep, pane.HeavyRenewalsOwed};
}

TRendererDecision DecideRenderer(TRendererMoment moment, const TRendererReadings& readings,
                                 const TPaneFacts& pane) {
    return DecideRenderer(moment, readings, pane, *RendererLimits);
}

} // namespace vcl
