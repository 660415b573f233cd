// The memory of kelmora-grid and all its engine processes while paging: at idle, at the
// first show of nine pages and after 20, 100 and 300 page changes, each to a page of the list
// not shown before (list clicks through a folder of 302 pages of nine), after looks of 0 and
// 1 s at each page, and the peak while paging, read every 50 ms; on small and on realistic
// pages. Each run is a fresh process ("--paging=FOLDER --look=MS"); "--only=real-large,1s"
// runs one of them, "--changes=N" pages fewer times. A run of 300 changes takes from about a
// minute (small pages, no look) to about nine (realistic pages, 1 s looks).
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
#include "vcl/application.h"
#include "vcl/sysutils.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int ResponsiveMs = 5000;
// How long one page change may take to show before a paging run says it was not shown.
constexpr int ChangeTimeoutMs = 30000;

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
    const bench::TShownGrid grid(app);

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

// The highest memory of the whole process tree while it pages, read every 50 ms on a
// thread of its own (reading /proc takes a few milliseconds and must not hold up the paging).
class PeakWatch {
public:
    PeakWatch()
        : thread_([this](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  const auto tree = bench::ProcessTree(getpid());
                  pss_ = std::max(pss_.load(), bench::TotalPssKb(tree));
                  private_ = std::max(private_.load(), bench::TotalPrivateKb(tree));
                  ++samples_;
                  std::this_thread::sleep_for(std::chrono::milliseconds(PeriodMs));
              }
          }) {}
    ~PeakWatch() { thread_.request_stop(); }
    void Print() {
        thread_.request_stop();
        thread_.join();
        std::printf("POINT peak samples=%d pss_kb=%ld private_kb=%ld\n", samples_.load(),
                    pss_.load(), private_.load());
        std::fflush(stdout);
    }

private:
    static constexpr int PeriodMs = 50;
    std::atomic<long> pss_{0};
    std::atomic<long> private_{0};
    std::atomic<int> samples_{0};
    std::jthread thread_;
};

// One paging run over a folder, in this process: every change shows the next page of the
// list, one not shown before, and the user looks at it for lookMs before the next click.
// The memory after a change is read when the look ends, as the next click would find it.
int MeasurePaging(vcl::TApplication& app, const std::string& folder, int lookMs, int changes) {
    constexpr int SettleMs = 2000;
    const bench::TShownGrid grid(app, SettleMs);
    PrintPoint("idle");

    bench::EnterFolder(folder);
    if (bench::WaitUntilShown(bench::PaneViews(), bench::Backgrounds(bench::ListPage(1)),
                              bench::NowMs(), 30000) < 0)
        std::printf("MISSING page 1 was not shown\n");
    std::fflush(stdout);
    bench::Pause(SettleMs);
    PrintPoint("first");

    if (bench::ListPageCount() <= changes)
        std::printf("MISSING %s holds %d pages of nine, fewer than %d changes need\n",
                    folder.c_str(), bench::ListPageCount(), changes + 1);
    PeakWatch peak;
    for (int change = 1; change <= changes && change < bench::ListPageCount(); ++change) {
        bench::ChooseListPage(change + 1);
        const std::vector<std::string> pages = bench::ListPage(change + 1);
        const std::vector<double> shown = bench::ShownTimes(
            bench::PaneViews(), bench::Backgrounds(pages), bench::NowMs(), ChangeTimeoutMs);
        for (size_t n = 0; n < shown.size(); ++n)
            if (shown[n] < 0)
                std::printf("MISSING page change %d: pane %zu did not show %s\n", change, n + 1,
                            pages[n].c_str());
        std::fflush(stdout);
        bench::Pause(lookMs);
        if (change == 20 || change == 100 || change == 300)
            PrintPoint(("after" + std::to_string(change)).c_str());
    }
    peak.Print();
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

// Runs one paging run in a fresh process and hands on each of its readings as the run takes
// it. The run writes to a file, not a pipe: the engine's processes inherit the run's output
// and outlive it for a moment, and a reading written just before the run ends must not be
// lost with the pipe. A run that goes past the longest its changes may take is stopped, and a
// run that ends early says so, so that no row goes missing unannounced.
void RunPaging(const char* self, const std::string& folder, int lookMs, int changes,
               const std::function<void(const std::string&)>& reading) {
    QTemporaryFile output;
    if (!output.open()) {
        reading("MISSING no file for the run's output");
        return;
    }
    QProcess child;
    // The engine's start-up chatter would drown the table.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardOutputFile(output.fileName());
    child.start(QString::fromLocal8Bit(self),
                {QString::fromStdString(folder),
                 QStringLiteral("--paging=") + QString::fromStdString(folder),
                 QStringLiteral("--look=%1").arg(lookMs),
                 QStringLiteral("--changes=%1").arg(changes)});
    size_t handed = 0;
    auto handOn = [&] {
        output.seek(0);
        const QList<QByteArray> lines = output.readAll().split('\n');
        // The last piece is a line still being written (or empty).
        for (; handed + 1 < static_cast<size_t>(lines.size()); ++handed) {
            const QByteArray& line = lines[static_cast<qsizetype>(handed)];
            if (line.startsWith("POINT") || line.startsWith("MISSING"))
                reading(line.toStdString());
        }
    };
    const double longestMs = 60000.0 + double(changes) * (ChangeTimeoutMs + lookMs);
    const double start = bench::NowMs();
    bool stopped = false;
    while (!child.waitForFinished(1000)) {
        handOn();
        if (child.state() == QProcess::NotRunning)
            break;
        if (bench::NowMs() - start > longestMs) {
            child.kill();
            child.waitForFinished();
            stopped = true;
            break;
        }
    }
    handOn();
    if (stopped)
        reading("MISSING the run was stopped after " +
                std::to_string(static_cast<int>((bench::NowMs() - start) / 1000)) + " s");
    else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        reading("MISSING the run ended early (exit code " + std::to_string(child.exitCode()) + ")");
}

struct PagingRun {
    const char* folder;
    const char* look;
    int lookMs;
};

int PagingTable(const char* self, const std::string& root, int argc, char** argv) {
    const int repeat = bench::IntOption(argc, argv, "repeat", 1);
    const int changes = bench::IntOption(argc, argv, "changes", 300);
    const std::vector<std::string> folders = {"pages-large", "real-large"};
    const std::vector<std::string> lookNames = {"0s", "1s"};
    std::vector<PagingRun> runs;
    for (const std::string& f : folders)
        for (int l = 0; l < 2; ++l)
            if (bench::Chosen(argc, argv, f, folders) &&
                bench::Chosen(argc, argv, lookNames[static_cast<size_t>(l)], lookNames))
                runs.push_back({f == folders[0] ? "pages-large" : "real-large",
                                l == 0 ? "0s" : "1s", l == 0 ? 0 : 1000});
    const char* const points[] = {"idle", "first", "after20", "after100", "after300", "peak"};
    constexpr int PointCount = static_cast<int>(std::size(points));
    const int pointChanges[] = {0, 0, 20, 100, 300, 0};
    // Every point a run of this many changes reads has a row, read or not.
    auto expected = [&](int p) { return changes >= pointChanges[p]; };
    // pss[run][point][repeat], likewise private memory and the parts of the breakdown.
    using Samples = std::vector<std::vector<std::vector<double>>>;
    Samples pss(runs.size(), std::vector<std::vector<double>>(PointCount)), priv = pss;
    const char* const parts[] = {"program_anon_kb",     "program_file_kb",  "program_shmem_kb",
                                 "renderer_anon_kb",    "renderer_file_kb", "renderer_shmem_kb",
                                 "renderer_private_kb", "zygote_private_kb"};
    constexpr int PartCount = static_cast<int>(std::size(parts));
    std::vector<Samples> part(PartCount, pss);
    std::printf("memory while paging through %d distinct pages of nine: the program and all its "
                "engine processes, each run a fresh process; the peak is the highest of the "
                "readings every 50 ms while paging\n",
                changes);
    for (int i = 0; i < repeat; ++i)
        for (size_t r = 0; r < runs.size(); ++r) {
            std::printf("run %d, %s, look %s:\n", i + 1, runs[r].folder, runs[r].look);
            std::fflush(stdout);
            RunPaging(self, root + "/" + runs[r].folder, runs[r].lookMs, changes,
                      [&](const std::string& line) {
                          std::printf("  %s\n", line.c_str());
                          std::fflush(stdout);
                          for (int p = 0; p < PointCount; ++p)
                              if (line.rfind(std::string("POINT ") + points[p] + " ", 0) == 0) {
                                  pss[r][p].push_back(Megabytes(line, "pss_kb"));
                                  priv[r][p].push_back(Megabytes(line, "private_kb"));
                                  for (int q = 0; q < PartCount; ++q)
                                      part[q][r][p].push_back(Megabytes(line, parts[q]));
                              }
                      });
        }
    std::printf("\nmedians of %d runs (MB)\n| pages | look | point | PSS | private |\n"
                "|---|---|---|---|---|\n",
                repeat);
    for (size_t r = 0; r < runs.size(); ++r)
        for (int p = 0; p < PointCount; ++p)
            if (!pss[r][p].empty())
                std::printf("| %s | %s | %s | %.0f | %.0f |\n", runs[r].folder, runs[r].look,
                            points[p], bench::Median(pss[r][p]), bench::Median(priv[r][p]));
            else if (expected(p))
                std::printf("| %s | %s | %s | MISSING | MISSING |\n", runs[r].folder, runs[r].look,
                            points[p]);
    std::printf(
        "\nwhere it is, medians (MB): PSS of the program and of the renderers by kind of "
        "page (own heap, files, shared memory), the renderers' and zygotes' private\n"
        "| pages | look | point | program own | files | shared | renderers own | files | shared "
        "| renderers private | zygotes private |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (size_t r = 0; r < runs.size(); ++r)
        for (int p = 1; p < PointCount - 1; ++p) {
            if (pss[r][p].empty())
                continue;
            std::printf("| %s | %s | %s |", runs[r].folder, runs[r].look, points[p]);
            for (int q = 0; q < PartCount; ++q)
                std::printf(" %.1f |", bench::Median(part[q][r][p]));
            std::printf("\n");
        }
    std::printf("\n");
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string what = std::string(runs[r].folder) + ", look " + runs[r].look + ": ";
        const auto& first = pss[r][1];
        const auto& firstPrivate = priv[r][1];
        // A row with no reading (or no first show to hold it against) says so.
        auto row = [&](const std::string& name, const std::vector<double>& figure,
                       const std::vector<double>& floor, double bar) {
            if (figure.empty() || floor.empty())
                std::printf("%-48s MISSING: no reading\n", (what + name).c_str());
            else
                bench::PrintRow(what + name, figure, floor, bar, "MB");
        };
        for (int p = 2; p <= 4; ++p) {
            if (!expected(p))
                continue;
            // Twenty changes is the trend; the bar holds from a hundred on.
            const double bar = p == 2 ? 0 : 1.25;
            const std::string point = std::string(points[p]).substr(5);
            row("PSS after " + point + " / first show", pss[r][p], first, bar);
            row("private after " + point + " / first", priv[r][p], firstPrivate, bar);
        }
        row("PSS peak while paging / first", pss[r][5], first, 2.0);
        row("private peak / first", priv[r][5], firstPrivate, 2.0);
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        one = one || arg == "--one";
        models = models || arg == "--models";
        if (arg.rfind("--paging=", 0) == 0)
            paging = arg.substr(9);
    }
    const QByteArray ownFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    vcl::TApplication app(argc, argv);
    if (!paging.empty())
        return MeasurePaging(app, paging, bench::IntOption(argc, argv, "look", 0),
                             bench::IntOption(argc, argv, "changes", 300));
    const std::string root = bench::FixturesFolder(argc, argv);
    if (one)
        return MeasureOne(app, root);
    if (!models)
        return PagingTable(argv[0], root, argc, argv);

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
