// The nine live panes with the real browser engine, against the engine's floor: nine bare
// views of the panes' sizes loading the same files. Timed from the user's action to the
// moment every pane's rendered frame shows its page:
//   - a change of folder (the folder tree's change: scan, list, page 1 in the panes);
//   - paging (a click on a line of another page of the list), with a pause after each page
//     change and without one (the next click as soon as the nine pages show, which leaves
//     the program no idle time).
#include "bench/bench_support.h"
#include "bench/live_grid.h"
#include "bench/pane_watch.h"
#include "bench/proc_memory.h"

#include "grid/form1.h"
#include "tests/support/recorders.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TimeoutMs = 30000;
// Time left to the engine and to the program after each run, so that one run's after-work
// does not fall into the next: the program takes down the panes' former pages and makes
// their next ones once the panes have been quiet for a while (spare_pages.h).
constexpr int SettleMs = 1500;

// Times one action of the program and the floor's loading of the same files, one after the
// other in the order asked for. Returns false when either never showed its pages.
bool TimePair(const std::function<void()>& action, const std::vector<std::string>& files,
              bool floorFirst, bench::TBareViews& floor, std::vector<double>& figure,
              std::vector<double>& floorTimes) {
    const std::vector<QRgb> colours = bench::Backgrounds(files);
    auto timeProgram = [&] {
        const double start = bench::NowMs();
        action();
        const double shown = bench::WaitUntilShown(bench::PaneViews(), colours, start, TimeoutMs);
        bench::Pause(SettleMs);
        return shown;
    };
    auto timeFloor = [&] {
        const double start = bench::NowMs();
        floor.Load(files);
        const double shown = bench::WaitUntilShown(floor.Views(), colours, start, TimeoutMs);
        bench::Pause(SettleMs);
        return shown;
    };
    double shown = 0;
    double floorShown = 0;
    if (floorFirst) {
        floorShown = timeFloor();
        shown = timeProgram();
    } else {
        shown = timeProgram();
        floorShown = timeFloor();
    }
    if (shown < 0 || floorShown < 0) {
        std::printf("  a page was not shown within %d ms (program %.0f, floor %.0f)\n", TimeoutMs,
                    shown, floorShown);
        return false;
    }
    figure.push_back(shown);
    floorTimes.push_back(floorShown);
    return true;
}

void PrintSamples(const char* what, const std::vector<double>& values) {
    std::printf("  %-10s", what);
    for (double v : values)
        std::printf(" %6.0f", v);
    std::printf("\n");
}

// Both measures on one kind of page: its two folders of 18 pages.
void MeasureKind(const std::string& kind, const std::string folders[2], int repeat,
                 bench::TBareViews& floor) {
    // One untimed pass of each kind, so that every renderer has started and the files are
    // in the page cache; it also tells which files each folder's first page shows.
    std::vector<double> ignored, ignoredFloor;
    std::vector<std::string> firstPage[2];
    for (int f = 0; f < 2; ++f) {
        bench::EnterFolder(folders[f]);
        firstPage[f] = bench::PageAddresses(1);
        TimePair([] {}, firstPage[f], false, floor, ignored, ignoredFloor);
    }
    const std::vector<std::string> secondPage = bench::PageAddresses(11);
    TimePair([] { bench::ChooseLine(10); }, secondPage, false, floor, ignored, ignoredFloor);
    TimePair([] { bench::ChooseLine(0); }, firstPage[1], false, floor, ignored, ignoredFloor);

    // The program and the floor take turns at going first.
    std::vector<double> change, changeFloor, paging, pagingFloor;
    for (int i = 0; i < repeat; ++i) {
        const int f = i % 2;
        TimePair([&] { bench::EnterFolder(folders[f]); }, firstPage[f], i % 4 >= 2, floor, change,
                 changeFloor);
    }
    bench::EnterFolder(folders[1]);
    bench::WaitUntilShown(bench::PaneViews(), bench::Backgrounds(firstPage[1]), bench::NowMs(),
                          TimeoutMs);
    bench::Pause(SettleMs);
    for (int i = 0; i < repeat; ++i) {
        const int line = i % 2 == 0 ? 10 : 0;
        TimePair([&] { bench::ChooseLine(line); }, line == 10 ? secondPage : firstPage[1],
                 i % 4 >= 2, floor, paging, pagingFloor);
    }

    // Paging without a pause: the program's runs in a row, then the floor's.
    std::vector<double> rapid, rapidFloor;
    auto pageInARow = [&](std::vector<double>& times, auto&& load, const auto& views) {
        for (int i = 0; i < repeat; ++i) {
            const bool second = i % 2 == 0;
            const double start = bench::NowMs();
            load(second);
            const double shown = bench::WaitUntilShown(
                views(), bench::Backgrounds(second ? secondPage : firstPage[1]), start, TimeoutMs);
            if (shown >= 0)
                times.push_back(shown);
        }
        bench::Pause(SettleMs);
    };
    pageInARow(
        rapid, [](bool second) { bench::ChooseLine(second ? 10 : 0); }, bench::PaneViews);
    pageInARow(
        rapidFloor, [&](bool second) { floor.Load(second ? secondPage : firstPage[1]); },
        [&] { return floor.Views(); });

    std::printf("%s: nine live panes, median of %d runs, from the action to every pane's "
                "pixels\n",
                kind.c_str(), repeat);
    bench::PrintRow(kind + ": folder change to nine pages shown", change, changeFloor, 1.2);
    bench::PrintRow(kind + ": paging (list click) to nine shown", paging, pagingFloor, 1.2);
    bench::PrintRow(kind + ": paging against the change's floor", paging, changeFloor, 1.2);
    bench::PrintRow(kind + ": paging without a pause", rapid, rapidFloor, 1.2);
    std::printf("samples (ms):\n");
    PrintSamples("change", change);
    PrintSamples("floor", changeFloor);
    PrintSamples("paging", paging);
    PrintSamples("floor", pagingFloor);
    PrintSamples("no pause", rapid);
    PrintSamples("floor", rapidFloor);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    vcl::TApplication app(argc, argv);
    const std::string root = bench::FixturesFolder(argc, argv);
    const int repeat = bench::IntOption(argc, argv, "repeat", 10);

    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    vcl::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    app.CreateForm(Form1);
    Form1->Show();
    bench::Pause(500);
    bench::TBareViews floor;
    bench::Pause(500);
    std::printf("engine flags: %s\n", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").constData());

    const std::string small[2] = {root + "/pages-1", root + "/pages-2"};
    const std::string real[2] = {root + "/real-1", root + "/real-2"};
    MeasureKind("small pages", small, repeat, floor);
    MeasureKind("realistic pages", real, repeat, floor);

    const auto tree = bench::ProcessTree(getpid());
    std::printf("engine processes:");
    for (const auto& [kind, count] : bench::KindCounts(tree))
        std::printf(" %s %d", kind.c_str(), count);
    std::printf(" (program and floor together); dialogs shown: %zu\n", dialogs->size());
    return 0;
}
