// The folder scan as the user meets it, beside two floors over the same folder:
//   - the floor: a bare opendir/readdir loop that reads each entry's name and the type the
//     listing gives with it, and asks the file system nothing more;
//   - the second floor: the same loop with one stat per entry.
// Measured: ScanFolder alone, and the whole change of folder (the folder tree's change
// handler: scan, list, page 1) with the recording browser engine so that only the program's
// own work is timed; warm (the folder in the page cache) and cold (caches dropped before
// every run, which needs root; otherwise the cold rows are skipped and say so).
#include "bench/bench_support.h"
#include "bench/live_grid.h"

#include "grid/form1.h"
#include "tests/support/recorders.h"
#include "vcl/application.h"

#include <QCoreApplication>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lists the folder and asks for each entry's attributes.
int StatScan(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return -1;
    std::string path = folder + "/";
    const size_t base = path.size();
    struct stat st;
    int entries = 0;
    while (const dirent* e = readdir(dir)) {
        path.resize(base);
        path += e->d_name;
        if (stat(path.c_str(), &st) == 0)
            ++entries;
    }
    closedir(dir);
    return entries;
}

// Handles what the last step left waiting (the list's delayed layout and repaint come in
// more than one pass), so that the next figure does not pay for it.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Drops the page cache, dentries and inodes, so that the next listing reads the disk.
bool DropCaches() {
    sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

struct Series {
    std::vector<double> figure, typedFloor, statFloor;
};

// Times a job and both floors, in turn, each from the same state (cold: caches dropped
// before each of the three).
void TimeTriple(const std::function<void()>& job, const std::string& folder, bool cold, int i,
                Series& s) {
    auto prepare = [&] {
        if (cold)
            DropCaches();
    };
    auto floors = [&] {
        prepare();
        s.typedFloor.push_back(bench::TimeMs([&] { bench::TypedScan(folder); }));
        prepare();
        s.statFloor.push_back(bench::TimeMs([&] { StatScan(folder); }));
    };
    // The floors and the figure take turns at going first.
    if (i % 2 == 0)
        floors();
    prepare();
    s.figure.push_back(bench::TimeMs(job));
    Settle();
    if (i % 2 == 1)
        floors();
}

void SetFolderQuietly(const std::string& folder) {
    // The tree moves without announcing it, so that the handler can be run on its own.
    bench::MoveTreeQuietly(folder);
    Settle();
}

void Report(const std::string& what, const Series& s, double typedBar) {
    bench::PrintRow(what, s.figure, s.typedFloor, typedBar);
    bench::PrintRow("  against readdir + stat", s.figure, s.statFloor, 0);
}

void MeasureFolder(const std::string& root, const std::string& name, int repeat, bool cold,
                   testing_support::TRecorders& rec) {
    const std::string folder = root + "/" + name;
    SetFolderQuietly(folder);
    Form1->DirectoryListBox1Change(nullptr);
    Settle();
    std::printf("%s: %d entries (%d not folders), %d lines, %zu dialogs\n", name.c_str(),
                StatScan(folder), bench::TypedScan(folder), Form1->ListBox1->Items->Count(),
                rec.Dialogs->size());

    Series scan, change, fill, page;
    std::vector<double> scanPart, fillPart, pagePart, messagesPart, linesPart, widthsPart,
        everyWidthPart;
    for (int i = 0; i < repeat; ++i) {
        rec.Requests->clear();
        TimeTriple([&] { Form1->ScanFolder(folder); }, folder, cold, i, scan);
        TimeTriple([] { Form1->DirectoryListBox1Change(nullptr); }, folder, cold, i, change);
        if (!cold) {
            messagesPart.push_back(bench::TimeMs([] { vcl::Application->ProcessMessages(); }));
            scanPart.push_back(bench::TimeMs([&] { Form1->ScanFolder(folder); }));
            fillPart.push_back(bench::TimeMs([] { Form1->FillListBox(); }));
            std::vector<std::string> names;
            for (int s = 1; s <= Form1->EntryCount; ++s)
                names.push_back(SlotOf(Form1->FList, s).Name);
            linesPart.push_back(bench::TimeMs([&] {
                Form1->ListBox1->Items->Clear();
                Form1->ListBox1->Items->AddStrings(names);
            }));
            widthsPart.push_back(
                bench::TimeMs([&] { return Form1->ListBox1->Canvas->WidestTextWidth(names); }));
            everyWidthPart.push_back(bench::TimeMs([&] {
                int widest = 0;
                for (const std::string& name : names)
                    widest = std::max(widest, Form1->ListBox1->Canvas->TextWidth(name));
                return widest;
            }));
            pagePart.push_back(bench::TimeMs([] { Form1->ShowPage(1); }));
            Settle();
        }
    }
    const std::string when = cold ? ", cold" : ", warm";
    Report(name + ": ScanFolder" + when, scan, cold ? 0 : 1.5);
    Report(name + ": change of folder" + when, change, cold ? 0 : 3.0);
    if (!cold) {
        bench::PrintPart("  of it: ScanFolder", scanPart, change.figure);
        bench::PrintPart("    of that: the waiting messages", messagesPart, change.figure);
        bench::PrintPart("  of it: FillListBox", fillPart, change.figure);
        bench::PrintPart("    of that: the lines alone", linesPart, change.figure);
        bench::PrintPart("    of that: the widest line's width alone", widthsPart, change.figure);
        bench::PrintPart("    (measuring every line's width instead)", everyWidthPart,
                         change.figure);
        bench::PrintPart("  of it: ShowPage(1)", pagePart, change.figure);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 15);
    const std::string root = program.Fixtures();
    const int repeat = program.Repeat();
    const int coldRepeat = bench::IntOption(argc, argv, "cold-repeat", 5);

    testing_support::TRecorders rec;
    program.App().CreateForm(Form1);
    Form1->Show();
    Settle();

    const char* const folders[] = {"scan-1k", "scan-10k", "scan-mixed", "scan-large"};
    std::printf("folder scan, warm, median of %d runs; floor: readdir with the entry type\n",
                repeat);
    for (const char* name : folders)
        MeasureFolder(root, name, repeat, false, rec);

    if (coldRepeat <= 0)
        return 0;
    if (geteuid() != 0 || !DropCaches()) {
        std::printf("cold runs skipped: dropping the page cache needs root\n");
        return 0;
    }
    std::printf("folder scan, cold (page cache, dentries and inodes dropped before every run), "
                "median of %d runs\n",
                coldRepeat);
    for (const char* name : folders)
        MeasureFolder(root, name, coldRepeat, true, rec);
    return 0;
}
