// The folder scan as the user meets it: the folder tree's change handler, which scans the
// folder, fills the list and shows page 1, with the recording browser engine so that only
// the program's own work is timed. Beside it, the floor: a bare loop of opendir/readdir and
// one stat per entry over the same folder.
#include "bench/bench_support.h"

#include "grid/form1.h"
#include "tests/support/recorders.h"
#include "vcl/application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lists the folder and asks for each entry's attributes, as plainly as C++ can.
int BareScan(const std::string& folder) {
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

void Settle() {
    QCoreApplication::processEvents();
}

struct Figures {
    std::vector<double> floor, floorBeforePaint, handler, handlerAndPaint, scan, fill, page;
};

void Measure(const std::string& folder, int repeat, testing_support::TRecorders& rec, Figures& f) {
    // The tree moves without announcing it, so that the handler can be run on its own.
    auto onChange = Form1->DirectoryListBox1->OnChange;
    Form1->DirectoryListBox1->OnChange = nullptr;
    Form1->DirectoryListBox1->SetDirectory(folder);
    Form1->DirectoryListBox1->OnChange = onChange;
    Settle();

    const int entries = BareScan(folder);
    Form1->DirectoryListBox1Change(nullptr);
    Settle();
    std::printf("%s: %d entries, %d lines, %zu dialogs\n", folder.c_str(), entries,
                Form1->ListBox1->Items->Count(), rec.Dialogs->size());

    for (int i = 0; i < repeat; ++i) {
        rec.Requests->clear();
        // The floor runs right before each figure, so that both start from the same state.
        f.floor.push_back(bench::TimeMs([&] { BareScan(folder); }));
        f.handler.push_back(bench::TimeMs([] { Form1->DirectoryListBox1Change(nullptr); }));
        Settle();
        f.floorBeforePaint.push_back(bench::TimeMs([&] { BareScan(folder); }));
        f.handlerAndPaint.push_back(bench::TimeMs([] {
            Form1->DirectoryListBox1Change(nullptr);
            Settle();
        }));
        f.scan.push_back(bench::TimeMs([&] { Form1->ScanFolder(folder); }));
        f.fill.push_back(bench::TimeMs([] { Form1->FillListBox(); }));
        f.page.push_back(bench::TimeMs([] { Form1->ShowPage(1); }));
        Settle();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    vcl::TApplication app(argc, argv);
    const std::string root = bench::FixturesFolder(argc, argv);
    const int repeat = bench::IntOption(argc, argv, "repeat", 15);

    testing_support::TRecorders rec;
    app.CreateForm(Form1);
    Form1->Show();
    Settle();

    std::printf("folder scan, warm, median of %d runs\n", repeat);
    for (const char* name : {"scan-mixed", "scan-large"}) {
        Figures f;
        Measure(root + "/" + name, repeat, rec, f);
        bench::PrintRow(std::string(name) + ": DirectoryListBox1Change", f.handler, f.floor, 1.5);
        bench::PrintRow(std::string(name) + ": the same, then its repaint", f.handlerAndPaint,
                        f.floorBeforePaint, 1.5);
        bench::PrintPart("  ScanFolder", f.scan, f.handler);
        bench::PrintPart("  FillListBox", f.fill, f.handler);
        bench::PrintPart("  ShowPage(1)", f.page, f.handler);
    }
    return 0;
}
