// The memory of kelmora-grid and all its engine processes while paging: at idle, at the
// first show of nine pages and after 20, 50 and 100 page changes (list clicks through the
// six pages of a folder of 54), on small and on realistic pages. Each run is a fresh process
// ("--paging=FOLDER"); the kinds of page take turns ("--only=pages-many" or "=real-many"
// runs one of them).
//
// With "--models": for each of the browser engine's process models, the memory with nine
// pages shown and whether the program stays responsive in it: while one pane runs a script
// that never ends, the other eight panes are sent new pages, which they must show within a
// few seconds. The benchmark runs itself once per model ("--one"), with the model's switch
// in QTWEBENGINE_CHROMIUM_FLAGS, and prints the table.
#include "bench/bench_support.h"
#include "bench/live_grid.h"
#include "bench/pane_watch.h"
#include "bench/proc_memory.h"

#include "grid/form1.h"
#include "tests/support/recorders.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/sysutils.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ResponsiveMs = 5000;

struct Model {
    const char* name;
    const char* flags;
};

constexpr Model Models[] = {
    {"Qt's default (process per site instance)", ""},
    {"--process-per-site", "--process-per-site"},
    {"--renderer-process-limit=1", "--renderer-process-limit=1"},
    {"--renderer-process-limit=2", "--renderer-process-limit=2"},
    {"--renderer-process-limit=3", "--renderer-process-limit=3"},
};

std::vector<std::string> PagesOf(const std::string& folder) {
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".htm")
            pages.push_back(entry.path().string());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// One process model, in this process: prints one RESULT line.
int MeasureOne(vcl::TApplication& app, const std::string& root) {
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    vcl::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    app.CreateForm(Form1);
    Form1->Show();
    bench::Pause(500);

    double start = bench::NowMs();
    bench::EnterFolder(root + "/pages-1");
    const double shown = bench::WaitUntilShown(
        bench::PaneViews(), bench::Backgrounds(bench::PageAddresses(1)), start, 30000);
    bench::Pause(3000);
    const auto tree = bench::ProcessTree(getpid());
    const auto counts = bench::KindCounts(tree);

    // Pane 1 gets the endless script; panes 2 to 9 then get pages they have not shown.
    Form1->ShowInPane(vcl::WideString(root + "/busy/endless.htm"), 1, 0);
    bench::Pause(1500);
    const std::vector<std::string> fresh = PagesOf(root + "/pages-2");
    std::vector<QWidget*> views;
    std::vector<QRgb> colours;
    start = bench::NowMs();
    for (int n = 2; n <= 9; ++n) {
        Form1->ShowInPane(vcl::WideString(fresh[static_cast<size_t>(n)]), n, 0);
        views.push_back(Form1->PaneBrowser(n)->Handle());
        colours.push_back(bench::BackgroundOfPage(fresh[static_cast<size_t>(n)]));
    }
    const std::vector<double> times = bench::ShownTimes(views, colours, start, ResponsiveMs);
    int responsive = 0;
    double slowest = 0;
    for (double t : times)
        if (t >= 0) {
            ++responsive;
            slowest = std::max(slowest, t);
        }

    auto count = [&](const char* kind) {
        auto it = counts.find(kind);
        return it == counts.end() ? 0 : it->second;
    };
    const long programKb = bench::KindTotal(tree, "program").PssKb;
    const long rendererKb = bench::KindTotal(tree, "renderer").PssKb;
    std::printf("RESULT shown_ms=%.0f processes=%zu renderers=%d pss_kb=%ld private_kb=%ld "
                "program_kb=%ld renderers_kb=%ld responsive=%d slowest_ms=%.0f\n",
                shown, tree.size(), count("renderer"), bench::TotalPssKb(tree),
                bench::TotalPrivateKb(tree), programKb, rendererKb, responsive, slowest);
    std::fflush(stdout);
    // The pane with the endless script holds its renderer; end without waiting for it.
    _exit(0);
}

// The memory of the whole process tree at one point of a paging run: one POINT line, with
// the proportional set size of each kind of process split by kind of page (its own heap,
// files, shared memory) and its private memory, so that growth can be placed.
void PrintPoint(const char* point) {
    const auto tree = bench::ProcessTree(getpid());
    std::printf("POINT %s processes=%zu", point, tree.size());
    for (const auto& [kind, count] : bench::KindCounts(tree))
        std::printf(" %s=%d", kind.c_str(), count);
    const long programKb = bench::KindTotal(tree, "program").PssKb;
    const long renderersKb = bench::KindTotal(tree, "renderer").PssKb;
    std::printf(" pss_kb=%ld private_kb=%ld program_pss_kb=%ld renderers_pss_kb=%ld",
                bench::TotalPssKb(tree), bench::TotalPrivateKb(tree), programKb, renderersKb);
    for (const auto& [kind, count] : bench::KindCounts(tree)) {
        const bench::TProcessMemory sum = bench::KindTotal(tree, kind);
        std::printf(" %s_anon_kb=%ld %s_file_kb=%ld %s_shmem_kb=%ld %s_private_kb=%ld",
                    kind.c_str(), sum.PssAnonKb, kind.c_str(), sum.PssFileKb, kind.c_str(),
                    sum.PssShmemKb, kind.c_str(), sum.PrivateKb);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// One paging run over a folder, in this process.
int MeasurePaging(vcl::TApplication& app, const std::string& folder) {
    constexpr int SettleMs = 2000;
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    vcl::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    app.CreateForm(Form1);
    Form1->Show();
    bench::Pause(SettleMs);
    PrintPoint("idle");

    bench::EnterFolder(folder);
    if (bench::WaitUntilShown(bench::PaneViews(), bench::Backgrounds(bench::PageAddresses(1)),
                              bench::NowMs(), 30000) < 0)
        std::printf("MISSING page 1 was not shown\n");
    bench::Pause(SettleMs);
    PrintPoint("first");

    const int pages = (Form1->ListBox1->Items->Count() + 9) / 10;
    for (int change = 1; change <= 100; ++change) {
        const int line = 10 * (change % pages);
        bench::ChooseLine(line);
        if (bench::WaitUntilShown(bench::PaneViews(),
                                  bench::Backgrounds(bench::PageAddresses(line + 1)),
                                  bench::NowMs(), 30000) < 0)
            std::printf("MISSING page change %d was not shown\n", change);
        if (change == 20 || change == 50 || change == 100) {
            bench::Pause(SettleMs);
            PrintPoint(("after" + std::to_string(change)).c_str());
        }
    }
    std::fflush(stdout);
    _exit(0);
}

std::string Field(const std::string& line, const std::string& key) {
    const auto at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "?";
    const auto from = at + key.size() + 2;
    const auto end = line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

double Megabytes(const std::string& line, const std::string& key) {
    return std::atof(Field(line, key).c_str()) / 1024;
}

// Runs this benchmark once for one model; returns its RESULT line, empty when it gave none.
std::string RunModel(const char* self, const std::string& root, const QByteArray& ownFlags,
                     const Model& m) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray flags = ownFlags;
    if (*m.flags)
        flags += (flags.isEmpty() ? "" : " ") + QByteArray(m.flags);
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", QString::fromLatin1(flags));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self),
                {QString::fromStdString(root), QStringLiteral("--one")});
    if (!child.waitForFinished(120000))
        child.kill();
    std::string result;
    for (const QString& line :
         QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("RESULT"))
            result = line.toStdString();
    return result;
}

struct Figures {
    std::string last;
    std::vector<double> pss, priv, program, renderers;
    int responsiveMin = 8;
    int responsiveMax = 0;
};

std::vector<std::string> RunPaging(const char* self, const std::string& folder) {
    QProcess child;
    // The engine's start-up chatter would drown the table.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QString::fromLocal8Bit(self),
                {QString::fromStdString(folder),
                 QStringLiteral("--paging=") + QString::fromStdString(folder)});
    if (!child.waitForFinished(300000))
        child.kill();
    std::vector<std::string> lines;
    for (const QString& line :
         QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("POINT") || line.startsWith("MISSING"))
            lines.push_back(line.toStdString());
    return lines;
}

// only: one kind of page to run ("pages-many" or "real-many"), or empty for both.
int PagingTable(const char* self, const std::string& root, int repeat, const std::string& only) {
    const char* const points[] = {"idle", "first", "after20", "after50", "after100"};
    const char* const kinds[] = {"pages-many", "real-many"};
    // pss[kind][point][run], likewise private memory and the parts of the breakdown.
    std::vector<std::vector<std::vector<double>>> pss(2, std::vector<std::vector<double>>(5)),
        priv = pss;
    const char* const parts[] = {"program_anon_kb",     "program_file_kb",  "program_shmem_kb",
                                 "renderer_anon_kb",    "renderer_file_kb", "renderer_shmem_kb",
                                 "renderer_private_kb", "zygote_private_kb"};
    constexpr int PartCount = static_cast<int>(std::size(parts));
    std::vector<std::vector<std::vector<std::vector<double>>>> part(
        PartCount, std::vector<std::vector<std::vector<double>>>(2, pss[0]));
    std::printf("memory while paging: the program and all its engine processes, each run a "
                "fresh process\n");
    for (int i = 0; i < repeat; ++i)
        for (int k = 0; k < 2; ++k) {
            if (!only.empty() && only != kinds[k])
                continue;
            std::printf("run %d, %s:\n", i + 1, kinds[k]);
            for (const std::string& line : RunPaging(self, root + "/" + kinds[k])) {
                std::printf("  %s\n", line.c_str());
                for (int p = 0; p < 5; ++p)
                    if (line.rfind(std::string("POINT ") + points[p] + " ", 0) == 0) {
                        pss[k][p].push_back(Megabytes(line, "pss_kb"));
                        priv[k][p].push_back(Megabytes(line, "private_kb"));
                        for (int q = 0; q < PartCount; ++q)
                            part[q][k][p].push_back(Megabytes(line, parts[q]));
                    }
            }
        }
    std::printf("\nmedians of %d runs (MB)\n| pages | point | PSS | private |\n|---|---|---|---|\n",
                repeat);
    auto ran = [&](int k) { return !pss[k][1].empty(); };
    for (int k = 0; k < 2; ++k)
        for (int p = 0; p < 5 && ran(k); ++p)
            std::printf("| %s | %s | %.0f | %.0f |\n", kinds[k], points[p],
                        bench::Median(pss[k][p]), bench::Median(priv[k][p]));
    std::printf(
        "\nwhere it is, medians (MB): PSS of the program and of the renderers by kind of "
        "page (own heap, files, shared memory), the renderers' and zygotes' private\n"
        "| pages | point | program own | files | shared | renderers own | files | shared "
        "| renderers private | zygotes private |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (int k = 0; k < 2; ++k)
        for (int p = 1; p < 5 && ran(k); ++p) {
            std::printf("| %s | %s |", kinds[k], points[p]);
            for (int q = 0; q < PartCount; ++q)
                std::printf(" %.1f |", bench::Median(part[q][k][p]));
            std::printf("\n");
        }
    std::printf("\n");
    for (int k = 0; k < 2; ++k) {
        if (!ran(k))
            continue;
        const std::string kind = kinds[k];
        bench::PrintRow(kind + ": PSS after 100 changes / first show", pss[k][4], pss[k][1], 1.25,
                        "MB");
        bench::PrintRow(kind + ": private after 100 / first show", priv[k][4], priv[k][1], 1.25,
                        "MB");
        bench::PrintRow(kind + ": PSS after 20 changes / first show", pss[k][2], pss[k][1], 0,
                        "MB");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    bool one = false;
    bool models = false;
    std::string paging;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        one = one || arg == "--one";
        models = models || arg == "--models";
        if (arg.rfind("--paging=", 0) == 0)
            paging = arg.substr(9);
        if (arg.rfind("--only=", 0) == 0)
            only = arg.substr(7);
    }
    const QByteArray ownFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    vcl::TApplication app(argc, argv);
    if (!paging.empty())
        return MeasurePaging(app, paging);
    const std::string root = bench::FixturesFolder(argc, argv);
    if (one)
        return MeasureOne(app, root);
    if (!models)
        return PagingTable(argv[0], root, bench::IntOption(argc, argv, "repeat", 3), only);

    const int repeat = bench::IntOption(argc, argv, "repeat", 5);
    constexpr size_t ModelCount = std::size(Models);
    std::vector<Figures> figures(ModelCount);
    // The models take turns, so that what else the machine runs weighs on all of them alike
    // (the proportional set size also shares a library's pages with other programs that map
    // it).
    for (int i = 0; i < repeat; ++i)
        for (size_t k = 0; k < ModelCount; ++k) {
            const std::string result = RunModel(argv[0], root, ownFlags, Models[k]);
            if (result.empty()) {
                std::fprintf(stderr, "%s: run %d gave no result\n", Models[k].name, i + 1);
                continue;
            }
            Figures& f = figures[k];
            f.last = result;
            f.pss.push_back(Megabytes(result, "pss_kb"));
            f.priv.push_back(Megabytes(result, "private_kb"));
            f.program.push_back(Megabytes(result, "program_kb"));
            f.renderers.push_back(Megabytes(result, "renderers_kb"));
            const int responsive = std::atoi(Field(result, "responsive").c_str());
            f.responsiveMin = std::min(f.responsiveMin, responsive);
            f.responsiveMax = std::max(f.responsiveMax, responsive);
        }

    std::printf("memory with nine pages shown and the opener: the program and all its engine "
                "processes, median of %d runs; responsive panes: how many of the eight other "
                "panes showed a new page within %d ms while pane 1 ran an endless script "
                "(fewest to most over the runs)\n\n",
                repeat, ResponsiveMs);
    std::printf("| process model | processes | renderers | PSS (MB) | of it: program | of it: "
                "renderers | private (MB) | responsive panes |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (size_t k = 0; k < ModelCount; ++k) {
        const Figures& f = figures[k];
        std::printf("| %s | %s | %s | %.0f | %.0f | %.0f | %.0f | %d-%d of 8 |\n", Models[k].name,
                    Field(f.last, "processes").c_str(), Field(f.last, "renderers").c_str(),
                    bench::Median(f.pss), bench::Median(f.program), bench::Median(f.renderers),
                    bench::Median(f.priv), f.responsiveMin, f.responsiveMax);
    }
    return 0;
}
