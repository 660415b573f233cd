// What the renderer policy says for a pane's readings and facts, at each moment it is asked.
#include "vcl/browser/renderer_policy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

using vcl::TPaneFacts;
using vcl::TRendererAction;
using vcl::TRendererMoment;
using vcl::TRendererReadings;

constexpr std::int64_t MB = std::int64_t(1) << 20;

// A renderer that has shown `pages` pages and grown by `grown` since its first one.
TRendererReadings Grown(std::int64_t grown, int pages = 3) {
    TRendererReadings r;
    r.FirstPageOwnBytes = 60 * MB;
    r.OwnBytes = 60 * MB + grown;
    r.ResidentBytes = 150 * MB + grown;
    r.SinceAnswerMs = 100;
    r.PagesShown = pages;
    return r;
}

// A renderer that started empty (a spare) and took `cost` for its one page.
TRendererReadings FromSpare(std::int64_t cost) {
    TRendererReadings r = Grown(0, 1);
    r.EmptyOwnBytes = r.FirstPageOwnBytes - cost;
    return r;
}

// A pane showing a page it was sent long ago.
TPaneFacts Shown(int owed = 0) {
    TPaneFacts f;
    f.SinceLoadMs = 60000;
    f.HeavyRenewalsOwed = owed;
    return f;
}

template <class T, class F> T With(T value, F change) {
    change(value);
    return value;
}

struct Case {
    const char* What;
    TRendererMoment Moment;
    TRendererReadings Readings;
    TPaneFacts Pane;
    TRendererAction Action;
    int Owed;
    vcl::TRendererLimits Limits{};
};

template <std::size_t N> void Check(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        const vcl::TRendererDecision d =
            vcl::DecideRenderer(c.Moment, c.Readings, c.Pane, c.Limits);
        EXPECT_EQ(d.Action, c.Action) << c.What;
        EXPECT_EQ(d.HeavyRenewalsOwed, c.Owed) << c.What;
    }
}

} // namespace

TEST(RendererPolicy, APageThatTakesTheMachineLosesItsRendererAtOnce) {
    const TRendererMoment probe = TRendererMoment::Probe;
    const std::int64_t budget = vcl::TRendererLimits{}.BudgetBytes;
    const Case cases[] = {
        {"an ordinary renderer", probe, Grown(MB), Shown(), TRendererAction::Keep, 0},
        {"nothing read yet", probe, TRendererReadings{}, TPaneFacts{}, TRendererAction::Keep, 0},
        {"at its budget", probe, With(Grown(0), [&](auto& r) { r.ResidentBytes = budget; }),
         Shown(), TRendererAction::Keep, 0},
        {"past its budget", probe, With(Grown(0), [&](auto& r) { r.ResidentBytes = budget + 1; }),
         Shown(3), TRendererAction::RenewNow, 3},
        {"a flooded console", probe, Grown(0),
         With(Shown(), [](auto& f) { f.ConsoleFlooded = true; }), TRendererAction::RenewNow, 0},
        {"past its budget, with a browser's keys", probe,
         With(Grown(0), [&](auto& r) { r.ResidentBytes = budget + 1; }),
         With(Shown(), [](auto& f) { f.KeepsHistory = true; }), TRendererAction::RenewNow, 0},
    };
    Check(cases);
}

TEST(RendererPolicy, WhatAPageKeepsInTheProgramCountsAgainstIt) {
    const TRendererMoment probe = TRendererMoment::Probe;
    const vcl::TRendererLimits limits;
    const auto charged = [](std::int64_t resident, std::int64_t charge, std::int64_t growth) {
        return With(Grown(0), [&](auto& r) {
            r.ResidentBytes = resident;
            r.ChargedBytes = charge;
            r.ProgramGrowthBytes = growth;
        });
    };
    const std::int64_t budget = limits.BudgetBytes;
    const std::int64_t bound = limits.ProgramGrowthBytes;
    const std::int64_t least = limits.MinChargeBytes;
    const Case cases[] = {
        {"its renderer and its charge fill the budget", probe, charged(budget / 2, budget / 2, 0),
         Shown(), TRendererAction::Keep, 0},
        {"its renderer and its charge pass the budget", probe,
         charged(budget / 2, budget / 2 + 1, 0), Shown(2), TRendererAction::RenewNow, 2},
        {"the program past its bound, the page charged with a part", probe,
         charged(100 * MB, least, bound + 1), Shown(), TRendererAction::RenewNow, 0},
        {"the program at its bound", probe, charged(100 * MB, bound, bound), Shown(),
         TRendererAction::Keep, 0},
        // The growth is the program's own, or other pages'.
        {"the program past its bound, the page charged with little", probe,
         charged(100 * MB, least - 1, 2 * bound), Shown(), TRendererAction::Keep, 0},
        {"the program past its bound, in a browser", probe, charged(100 * MB, least, bound + 1),
         With(Shown(), [](auto& f) { f.KeepsHistory = true; }), TRendererAction::RenewNow, 0},
    };
    Check(cases);
}

TEST(RendererPolicy, AtAPageChangeAStuckBusyOrGrownRendererIsRenewed) {
    const TRendererMoment next = TRendererMoment::NextPage;
    const auto loading = [](std::int64_t sinceMs, int owed = 0) {
        return With(Shown(owed), [&](auto& f) {
            f.Loading = true;
            f.SinceLoadMs = sinceMs;
        });
    };
    const auto silent = [](std::int64_t ms) {
        return With(Grown(0), [&](auto& r) { r.SinceAnswerMs = ms; });
    };
    const auto browser = With(Shown(), [](auto& f) { f.KeepsHistory = true; });
    const Case cases[] = {
        {"a fresh renderer, nothing read yet", next, TRendererReadings{}, TPaneFacts{},
         TRendererAction::Keep, 0},
        {"a renderer that grew a little", next, Grown(2 * MB), Shown(), TRendererAction::Keep, 0},
        {"growth not known", next, With(Grown(0), [](auto& r) { r.OwnBytes = -1; }), Shown(),
         TRendererAction::Keep, 0},
        // Stuck and busy renderers are renewed whatever the pane owes, and in a browser too.
        {"still loading a second after its page", next, Grown(0), loading(1001, 4),
         TRendererAction::RenewNow, 4},
        {"loading for a second", next, Grown(0), loading(1000), TRendererAction::Keep, 0},
        {"loading, never sent a page", next, Grown(0), loading(-1), TRendererAction::Keep, 0},
        {"no answer for a second", next, silent(1001), Shown(4), TRendererAction::RenewNow, 4},
        {"no answer for a second, in a browser", next, silent(1001), browser,
         TRendererAction::RenewNow, 0},
        {"an answer a second ago", next, silent(1000), Shown(), TRendererAction::Keep, 0},
        // Growth: past 2 MB renewed; past 4 MB over its first pages, heavy.
        {"grew past the limit over many pages", next, Grown(2 * MB + 1), Shown(),
         TRendererAction::RenewNow, 0},
        {"grew a heavy page's worth over two pages", next, Grown(4 * MB + 1, 2), Shown(),
         TRendererAction::RenewNow, 10},
        {"grew a heavy page's worth over three pages", next, Grown(4 * MB + 1, 3), Shown(2),
         TRendererAction::RenewNow, 2},
        {"grew past the limit over two pages, not heavy", next, Grown(4 * MB, 2), Shown(),
         TRendererAction::RenewNow, 0},
        {"a browser's renderer that grew", next, Grown(64 * MB, 2), browser, TRendererAction::Keep,
         0},
        // Owed renewals: one taken at each page the renderer has shown one.
        {"owed after heavy pages", next, Grown(0, 1), Shown(3), TRendererAction::RenewNow, 2},
        {"owed, its renderer has shown nothing yet", next, Grown(0, 0), Shown(3),
         TRendererAction::Keep, 3},
        {"owed, in a browser", next, Grown(0, 1),
         With(Shown(3), [](auto& f) { f.KeepsHistory = true; }), TRendererAction::Keep, 3},
        // A renderer that started empty shows what its one page took: a heavy page's worth
        // and the next page comes in a fresh renderer, whatever is owed.
        {"a spare's renderer, a heavy page", next, FromSpare(4 * MB + 1), Shown(),
         TRendererAction::RenewNow, 0},
        {"a spare's renderer, a heavy page, owed", next, FromSpare(4 * MB + 1), Shown(2),
         TRendererAction::RenewNow, 1},
        {"a spare's renderer, a light page", next, FromSpare(4 * MB), Shown(),
         TRendererAction::Keep, 0},
        {"a spare's renderer, its page not in yet", next,
         With(FromSpare(8 * MB),
              [](auto& r) {
                  r.FirstPageOwnBytes = -1;
                  r.PagesShown = 0;
              }),
         Shown(), TRendererAction::Keep, 0},
        // Its first page's share not taken yet: what it holds now stands for it.
        {"a spare's renderer, a heavy page just in", next,
         With(FromSpare(8 * MB), [](auto& r) { r.FirstPageOwnBytes = -1; }), Shown(),
         TRendererAction::RenewNow, 0},
        {"a spare's renderer, a heavy page, in a browser", next, FromSpare(8 * MB), browser,
         TRendererAction::Keep, 0},
    };
    Check(cases);
}

TEST(RendererPolicy, AtAChangeWhereAnotherRendererIsRenewedOneGrownPartOfTheWayGoesToo) {
    const TRendererMoment next = TRendererMoment::NextPage;
    const auto others = [](TPaneFacts f) {
        f.OthersRenewing = true;
        return f;
    };
    const Case cases[] = {
        {"grew a little more than half its limit", next, Grown(MB + 1), others(Shown()),
         TRendererAction::RenewNow, 0},
        {"grew half its limit", next, Grown(MB), others(Shown()), TRendererAction::Keep, 0},
        {"grew more than half, no other renewed", next, Grown(2 * MB), Shown(),
         TRendererAction::Keep, 0},
        {"growth not known", next, With(Grown(0), [](auto& r) { r.OwnBytes = -1; }),
         others(Shown()), TRendererAction::Keep, 0},
        {"owed renewals are counted down as before", next, Grown(MB + 1), others(Shown(3)),
         TRendererAction::RenewNow, 2},
        {"a browser's renderer", next, Grown(2 * MB),
         others(With(Shown(), [](auto& f) { f.KeepsHistory = true; })), TRendererAction::Keep, 0},
        // Whether another renews is a word on page changes only.
        {"while idle", TRendererMoment::Idle, Grown(2 * MB), others(Shown()), TRendererAction::Keep,
         0},
        {"at a probe", TRendererMoment::Probe, Grown(2 * MB), others(Shown()),
         TRendererAction::Keep, 0},
    };
    Check(cases);
}

TEST(RendererPolicy, WhileIdleOnlyAHeavyRendererGetsASpare) {
    const TRendererMoment idle = TRendererMoment::Idle;
    const TRendererReadings heavy = Grown(4 * MB + 1);
    const auto pane = [](auto change) { return With(Shown(), change); };
    const Case cases[] = {
        {"a heavy renderer", idle, heavy, Shown(), TRendererAction::PrepareSpare, 0},
        // Renewed at its next page: a spare at rest would hold memory of its own.
        {"grew past the limit, not heavy", idle, Grown(2 * MB + 1), Shown(), TRendererAction::Keep,
         0},
        {"owed renewals for heavy pages", idle, Grown(0, 1), Shown(5),
         TRendererAction::PrepareSpare, 5},
        {"owed, nothing shown yet", idle, Grown(0, 0), Shown(5), TRendererAction::Keep, 5},
        {"a renderer that grew a little", idle, Grown(4 * MB), Shown(), TRendererAction::Keep, 0},
        {"growth not known", idle, TRendererReadings{}, Shown(), TRendererAction::Keep, 0},
        {"a spare's renderer with a heavy page", idle, FromSpare(4 * MB + 1), Shown(),
         TRendererAction::PrepareSpare, 0},
        {"a spare's renderer with a light page", idle, FromSpare(4 * MB), Shown(),
         TRendererAction::Keep, 0},
        {"a spare's renderer, a heavy page just in", idle,
         With(FromSpare(8 * MB), [](auto& r) { r.FirstPageOwnBytes = -1; }), Shown(),
         TRendererAction::PrepareSpare, 0},
        // A spare changes nothing the pane shows: its page may be in use or at work.
        {"still loading", idle, heavy, pane([](auto& f) { f.Loading = true; }),
         TRendererAction::PrepareSpare, 0},
        {"busy", idle, With(heavy, [](auto& r) { r.SinceAnswerMs = 5000; }), Shown(),
         TRendererAction::PrepareSpare, 0},
        // What rules it out.
        {"spares switched off", idle, heavy, Shown(), TRendererAction::Keep, 0,
         vcl::TRendererLimits{.PrepareSpares = false}},
        {"a browser's pane", idle, heavy, pane([](auto& f) { f.KeepsHistory = true; }),
         TRendererAction::Keep, 0},
        {"a blank page", idle, heavy, pane([](auto& f) { f.Blank = true; }), TRendererAction::Keep,
         0},
        {"a spare already", idle, heavy, pane([](auto& f) { f.Preparing = true; }),
         TRendererAction::Keep, 0},
    };
    Check(cases);
}
