// Paging through the nine live panes with the real browser engine, as a user pages: every
// change shows a page of nine that this run has not shown before, after a look of 0, 0.3, 1
// or 3 s at the page before. Each change is timed from the click on a line of the next page
// to the moment every pane's rendered pixels show its page, beside the floor: nine bare
// browser views of the panes' sizes, at the panes' zoom, loading the same files after the
// same looks. A row per look, the worst look's row and the slowest single change.
//
// Each look is one block of changes for the program and one for the floor, the same pages
// in the same order; the two take turns at going first. The looks come in rounds (three
// unless "--rounds=N" says), each round with pages of its own, so that the program's and the
// floor's changes after each look are spread over the same minutes of a shared machine's
// load. Every timed change follows exactly its look: a block opens with one untimed change,
// so the quiet time before a block (the other's block) falls before no timed change.
#include "bench/bench_support.h"
#include "bench/live_grid.h"
#include "bench/pane_watch.h"
#include "bench/proc_memory.h"

#include "grid/form1.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TimeoutMs = 30000;
// Between one block and the next, so that what the engine and the program do after a block
// (taking down former pages, renewing renderers) does not weigh on the other's block.
constexpr int BetweenBlocksMs = 3000;

struct Look {
    const char* name;
    int ms;
};
constexpr Look Looks[] = {{"0s", 0}, {"0.3s", 300}, {"1s", 1000}, {"3s", 3000}};

// Pages the list: shows a page of it and tells which views show it.
struct Pager {
    std::function<void(int page)> show;
    std::function<std::vector<QWidget*>()> views;
};

// Shows the pages in order, the first untimed, each next one after the look; returns the
// times of all but the first (-1 for a page that was not shown in time).
std::vector<double> Block(const Pager& pager, const std::vector<int>& pages, int lookMs) {
    std::vector<double> times;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::vector<QRgb> colours = bench::Backgrounds(bench::ListPage(pages[i]));
        const double start = bench::NowMs();
        pager.show(pages[i]);
        const double shown = bench::WaitUntilShown(pager.views(), colours, start, TimeoutMs);
        if (shown < 0)
            std::printf("  page %d was not shown within %d ms\n", pages[i], TimeoutMs);
        if (i > 0)
            times.push_back(shown);
        bench::Pause(lookMs);
    }
    bench::Pause(BetweenBlocksMs);
    return times;
}

// Drops the pairs in which either side was not shown in time.
void KeepShown(std::vector<double>& figure, std::vector<double>& floor) {
    std::vector<double> f, b;
    for (size_t i = 0; i < figure.size() && i < floor.size(); ++i)
        if (figure[i] >= 0 && floor[i] >= 0) {
            f.push_back(figure[i]);
            b.push_back(floor[i]);
        }
    figure = f;
    floor = b;
}

void PrintSamples(const char* what, const std::vector<double>& values) {
    std::printf("  %-12s", what);
    for (double v : values)
        std::printf(" %6.0f", v);
    std::printf("\n");
}

double Ratio(const std::vector<double>& figure, const std::vector<double>& floor) {
    const double base = bench::Median(floor);
    return base > 0 ? bench::Median(figure) / base : 0;
}

// Appends what a pair of blocks measured.
void Append(std::vector<double>& to, const std::vector<double>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Every chosen look, in rounds, on one folder of at least 1 + rounds * 4 * (repeat + 1)
// pages of nine.
void MeasureKind(const std::string& kind, const std::string& folder, int repeat, int rounds,
                 const std::vector<const Look*>& looks, bench::TBareViews& floor) {
    const Pager program{[](int page) { bench::ChooseListPage(page); }, bench::PaneViews};
    const Pager bare{[&](int page) { floor.Load(bench::ListPage(page)); },
                     [&] { return floor.Views(); }};

    bench::EnterFolder(folder);
    const int pageCount = bench::ListPageCount();
    const int needed = 1 + rounds * static_cast<int>(looks.size()) * (repeat + 1);
    if (pageCount < needed) {
        std::printf("%s: %s holds %d pages of nine; %d rounds of %d runs of %zu looks need %d\n",
                    kind.c_str(), folder.c_str(), pageCount, rounds, repeat, looks.size(), needed);
        return;
    }
    // Page 1 in both, untimed: every renderer has started and the files are read once.
    int next = 1;
    Block(program, {next}, 0);
    Block(bare, {next}, 0);
    ++next;

    std::vector<std::vector<double>> figure(looks.size()), floorTimes(looks.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t l = 0; l < looks.size(); ++l) {
            std::vector<int> pages;
            for (int i = 0; i <= repeat; ++i)
                pages.push_back(next++);
            std::vector<double> f, b;
            if ((l + static_cast<size_t>(round)) % 2 == 0) {
                f = Block(program, pages, looks[l]->ms);
                b = Block(bare, pages, looks[l]->ms);
            } else {
                b = Block(bare, pages, looks[l]->ms);
                f = Block(program, pages, looks[l]->ms);
            }
            KeepShown(f, b);
            Append(figure[l], f);
            Append(floorTimes[l], b);
        }

    std::printf("%s: nine live panes paged through distinct pages, median of %d changes per "
                "look, from the click to every pane's pixels\n",
                kind.c_str(), rounds * repeat);
    size_t worst = 0;
    std::vector<double> slowest, slowestFloor;
    for (size_t l = 0; l < looks.size(); ++l) {
        bench::PrintRow(kind + ": paging after a look of " + looks[l]->name, figure[l],
                        floorTimes[l], 1.2);
        if (Ratio(figure[l], floorTimes[l]) > Ratio(figure[worst], floorTimes[worst]))
            worst = l;
        if (!figure[l].empty()) {
            slowest.push_back(*std::max_element(figure[l].begin(), figure[l].end()));
            slowestFloor.push_back(*std::max_element(floorTimes[l].begin(), floorTimes[l].end()));
        }
    }
    bench::PrintRow(kind + ": the worst look (" + looks[worst]->name + ")", figure[worst],
                    floorTimes[worst], 1.2);
    // The slowest change of each look beside the floor's slowest after the same look.
    bench::PrintRow(kind + ": slowest change of each look", slowest, slowestFloor, 1.2);
    std::printf("samples (ms):\n");
    for (size_t l = 0; l < looks.size(); ++l) {
        PrintSamples((std::string("look ") + looks[l]->name).c_str(), figure[l]);
        PrintSamples("  floor", floorTimes[l]);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 5);
    const std::string root = program.Fixtures();
    const int repeat = program.Repeat();
    const int rounds = std::max(1, bench::IntOption(argc, argv, "rounds", 3));

    const std::vector<std::string> kinds = {"pages-large", "real-large"};
    std::vector<std::string> lookNames;
    for (const Look& l : Looks)
        lookNames.push_back(l.name);
    std::vector<const Look*> looks;
    for (const Look& l : Looks)
        if (bench::Chosen(argc, argv, l.name, lookNames))
            looks.push_back(&l);

    const bench::TShownGrid grid(program.App());
    bench::TBareViews floor;
    bench::Pause(500);
    std::printf("engine flags: %s; panes' zoom %.3f (the floor's too)\n",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").constData(),
                Form1->PaneBrowser(1)->ZoomFactor());

    for (const std::string& kind : kinds)
        if (bench::Chosen(argc, argv, kind, kinds))
            MeasureKind(kind == kinds[0] ? "small pages" : "realistic pages", root + "/" + kind,
                        repeat, rounds, looks, floor);

    const auto tree = bench::ProcessTree(getpid());
    std::printf("engine processes:");
    for (const auto& [kind, count] : bench::KindCounts(tree))
        std::printf(" %s %d", kind.c_str(), count);
    std::printf(" (program and floor together); dialogs shown: %zu\n", grid.DialogsShown());
    return 0;
}
