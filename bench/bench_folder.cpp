// The change of folder as the user meets it, with the real browser engine: from the double
// click on a folder's line in the folder tree to the list shown and the nine panes painted.
// The tree lists the new folder's own folders, the program scans the folder, fills the list
// and shows page 1 in the panes: all of it inside the timing. Beside two floors: reading the
// folder (readdir with the entry type), and reading it and then showing the same nine files
// in nine bare views at the panes' zoom.
//
// Before each change the panes show a page of another folder and the user looks at it for a
// second; the tree shows the fixtures' folder, whose lines hold the folder to enter.
#include "bench/bench_support.h"
#include "bench/live_grid.h"
#include "bench/pane_watch.h"

#include "grid/form1.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TimeoutMs = 30000;
constexpr int LookMs = 1000;

struct Series {
    std::vector<double> list, painted, readdir, floorPainted;
};

bool ShowsAny(const std::vector<QWidget*>& views, const std::vector<QRgb>& colours) {
    for (size_t i = 0; i < views.size(); ++i)
        if (bench::ShowsPage(views[i], colours[i]))
            return true;
    return false;
}

// One change into the folder by the program; false when it could not be timed.
bool TimeProgram(const std::string& root, const std::string& folder, const std::string& before,
                 const std::vector<QRgb>& colours, Series& s) {
    bench::EnterFolder(before);
    bench::WaitUntilShown(bench::PaneViews(), bench::Backgrounds(bench::ListPage(1)),
                          bench::NowMs(), TimeoutMs);
    bench::MoveTreeQuietly(root);
    bench::Pause(LookMs);
    if (ShowsAny(bench::PaneViews(), colours))
        return false;
    const double start = bench::NowMs();
    if (!bench::DoubleClickFolder(folder))
        return false;
    // The handler has filled the list; one pass of the events lays it out and paints it.
    QCoreApplication::processEvents();
    const double list = bench::NowMs() - start;
    const double painted = bench::WaitUntilShown(bench::PaneViews(), colours, start, TimeoutMs);
    if (painted < 0)
        return false;
    s.list.push_back(list);
    s.painted.push_back(painted);
    return true;
}

bool TimeFloor(const std::string& folder, const std::vector<std::string>& before,
               const std::vector<std::string>& files, bench::TBareViews& floor, Series& s) {
    floor.Load(before);
    bench::WaitUntilShown(floor.Views(), bench::Backgrounds(before), bench::NowMs(), TimeoutMs);
    bench::Pause(LookMs);
    const std::vector<QRgb> colours = bench::Backgrounds(files);
    if (ShowsAny(floor.Views(), colours))
        return false;
    const double start = bench::NowMs();
    bench::TypedScan(folder);
    const double readdir = bench::NowMs() - start;
    floor.Load(files);
    const double painted = bench::WaitUntilShown(floor.Views(), colours, start, TimeoutMs);
    if (painted < 0)
        return false;
    s.readdir.push_back(readdir);
    s.floorPainted.push_back(painted);
    return true;
}

void MeasureFolder(const std::string& root, const std::string& name, int repeat,
                   bench::TBareViews& floor) {
    const std::string folder = root + "/" + name;
    // The pages the panes show before each change, from two folders in turn.
    const std::string before[2] = {root + "/pages-1", root + "/pages-2"};
    std::vector<std::string> beforeFiles[2];
    for (int b = 0; b < 2; ++b) {
        bench::EnterFolder(before[b]);
        beforeFiles[b] = bench::ListPage(1);
    }
    bench::EnterFolder(folder);
    const std::vector<std::string> files = bench::ListPage(1);
    const std::vector<QRgb> colours = bench::Backgrounds(files);
    std::printf("%s: %d entries that are not folders, %d lines\n", name.c_str(),
                bench::TypedScan(folder), Form1->ListBox1->Items->Count());

    Series s;
    int skipped = 0;
    for (int i = 0; i < repeat; ++i) {
        const int b = i % 2;
        // The program and the floor take turns at going first; a pair missing either half
        // is dropped whole.
        Series one;
        const bool ok = i % 4 < 2 ? TimeProgram(root, folder, before[b], colours, one) &&
                                        TimeFloor(folder, beforeFiles[b], files, floor, one)
                                  : TimeFloor(folder, beforeFiles[b], files, floor, one) &&
                                        TimeProgram(root, folder, before[b], colours, one);
        if (!ok) {
            ++skipped;
            continue;
        }
        s.list.push_back(one.list[0]);
        s.painted.push_back(one.painted[0]);
        s.readdir.push_back(one.readdir[0]);
        s.floorPainted.push_back(one.floorPainted[0]);
    }
    if (skipped > 0)
        std::printf("  %d of %d runs could not be timed (a page not shown in time, or a pane "
                    "already showing the colour it waited for)\n",
                    skipped, repeat);
    // The bar holds for the largest folder; smaller ones are printed for the trend.
    const double bar = name == "scan-large" ? 3.0 : 0;
    bench::PrintRow(name + ": double click to the list shown", s.list, s.readdir, bar);
    bench::PrintRow(name + ": double click to nine panes painted", s.painted, s.floorPainted, bar);
    bench::PrintRow("  against readdir alone", s.painted, s.readdir, 0);
    std::printf("  samples: list");
    for (double v : s.list)
        std::printf(" %.0f", v);
    std::printf("; painted");
    for (double v : s.painted)
        std::printf(" %.0f", v);
    std::printf("; floor painted");
    for (double v : s.floorPainted)
        std::printf(" %.0f", v);
    std::printf(" ms\n");
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 6);
    const std::string root = program.Fixtures();
    const int repeat = program.Repeat();

    const bench::TShownGrid grid(program.App());
    bench::TBareViews floor;
    bench::Pause(500);

    std::printf("change of folder from the tree's double click, warm, median of %d runs; floors: "
                "readdir with the entry type, and readdir then nine bare views at the panes' "
                "zoom painted\n",
                repeat);
    const std::vector<std::string> folders = {"scan-1k", "scan-10k", "scan-large"};
    for (const std::string& name : folders)
        if (bench::Chosen(argc, argv, name, folders))
            MeasureFolder(root, name, repeat, floor);
    std::printf("dialogs shown: %zu\n", grid.DialogsShown());
    return 0;
}
