// Holding the Down key in the entry list through 20 pages of nine, with the real browser
// engine: the key repeats as X repeats it by default (the first repeat after 660 ms, then 25
// a second; "--rate=N" and "--delay=MS" change that), one line a press, so the panes are
// sent a new page every tenth press. Timed until the last page is painted in all nine panes,
// from the last press (what the user waits for after letting go) and from the first one;
// beside the floor: nine bare views at the panes' zoom sent the same pages at the same
// presses. Every run goes on from where the last one stopped, so no page is shown twice.
// Ten runs unless "--repeat=N" says: one run's last page falls in one moment of a shared
// machine's load, and the floor's own runs vary by as much as two to one.
#include "bench/bench_support.h"
#include "bench/live_grid.h"
#include "bench/pane_watch.h"

#include "grid/entry_list.h"
#include "grid/form1.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TimeoutMs = 30000;
constexpr int Pages = 20;
constexpr int Presses = 10 * Pages;
constexpr int BetweenRunsMs = 3000;

struct Timing {
    double fromLast = -1;
    double fromFirst = -1;
};

// Presses Down the given number of times at the key repeat's pace, handing each press to
// press(n) (from 1) at its time, and then waits until the views show the last page.
Timing Hold(int delayMs, int rateHz, const std::function<void(int)>& press,
            const std::function<std::vector<QWidget*>()>& views, int lastPage) {
    const std::vector<QRgb> colours = bench::Backgrounds(bench::ListPage(lastPage));
    const double first = bench::NowMs();
    double last = first;
    for (int n = 1; n <= Presses; ++n) {
        const double due = n == 1 ? first : first + delayMs + (n - 2) * 1000.0 / rateHz;
        while (bench::NowMs() < due) {
            bench::HandleEvents(1);
            QThread::usleep(200);
        }
        last = bench::NowMs();
        press(n);
    }
    Timing t;
    const double shown = bench::WaitUntilShown(views(), colours, last, TimeoutMs);
    if (shown >= 0) {
        t.fromLast = shown;
        t.fromFirst = shown + last - first;
    }
    bench::Pause(BetweenRunsMs);
    return t;
}

// One press of Down in the list, as X delivers a held key: a repeated press after the first.
void PressDown(QWidget* list, int n) {
    QCoreApplication::postEvent(
        list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), n > 1));
    QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down,
                                                    Qt::NoModifier, QString(), n < Presses));
}

void PrintSamples(const char* what, const std::vector<double>& values) {
    std::printf("  %-24s", what);
    for (double v : values)
        std::printf(" %6.0f", v);
    std::printf("\n");
}

void MeasureKind(const std::string& kind, const std::string& folder, int repeat, int delayMs,
                 int rateHz, bench::TBareViews& floor) {
    bench::EnterFolder(folder);
    QWidget* list = Form1->ListBox1->Handle();
    list->setFocus();
    const int needed = 1 + repeat * Pages;
    if (bench::ListPageCount() < needed) {
        std::printf("%s: %s holds %d pages of nine; %d runs need %d\n", kind.c_str(),
                    folder.c_str(), bench::ListPageCount(), repeat, needed);
        return;
    }
    bench::WaitUntilShown(bench::PaneViews(), bench::Backgrounds(bench::ListPage(1)),
                          bench::NowMs(), TimeoutMs);
    floor.Load(bench::ListPage(1));
    bench::WaitUntilShown(floor.Views(), bench::Backgrounds(bench::ListPage(1)), bench::NowMs(),
                          TimeoutMs);
    bench::Pause(BetweenRunsMs);

    std::vector<double> last, lastFloor, first, firstFloor;
    for (int r = 0; r < repeat; ++r) {
        const int from = 1 + r * Pages;
        const int to = from + Pages;
        // The line moves one down a press: press n selects line 10 * (from - 1) + n, and the
        // panes turn to the next page when it reaches the next page's first entry.
        auto program = [&](int n) { PressDown(list, n); };
        auto bare = [&](int n) {
            const int slot = 10 * (from - 1) + n + 1;
            if (!IsSeparatorSlot(slot) && IsSeparatorSlot(slot - 1))
                floor.Load(bench::ListPage(PageOfSlot(slot)));
        };
        auto timeProgram = [&] {
            Form1->ListBox1->SetItemIndex(10 * (from - 1));
            return Hold(delayMs, rateHz, program, bench::PaneViews, to);
        };
        auto timeFloor = [&] {
            return Hold(
                delayMs, rateHz, bare, [&] { return floor.Views(); }, to);
        };
        Timing p, f;
        if (r % 2 == 0) {
            p = timeProgram();
            f = timeFloor();
        } else {
            f = timeFloor();
            p = timeProgram();
        }
        if (p.fromLast < 0 || f.fromLast < 0) {
            std::printf("  run %d: the last page was not shown within %d ms (program %.0f, "
                        "floor %.0f)\n",
                        r + 1, TimeoutMs, p.fromLast, f.fromLast);
            continue;
        }
        last.push_back(p.fromLast);
        lastFloor.push_back(f.fromLast);
        first.push_back(p.fromFirst);
        firstFloor.push_back(f.fromFirst);
        if (Form1->ListBox1->ItemIndex() != 10 * (to - 1))
            std::printf("  run %d: the list stopped at line %d, not %d\n", r + 1,
                        Form1->ListBox1->ItemIndex(), 10 * (to - 1));
    }
    std::printf("%s: Down held through %d pages of nine (%d presses, first repeat after %d ms, "
                "then %d a second), median of %d runs\n",
                kind.c_str(), Pages, Presses, delayMs, rateHz, repeat);
    bench::PrintRow(kind + ": last page painted after the last press", last, lastFloor, 1.2);
    bench::PrintRow(kind + ": last page painted after the first press", first, firstFloor, 0);
    std::printf("samples (ms):\n");
    PrintSamples("after the last press", last);
    PrintSamples("  floor", lastFloor);
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 10);
    const std::string root = program.Fixtures();
    const int repeat = program.Repeat();
    const int delayMs = bench::IntOption(argc, argv, "delay", 660);
    const int rateHz = std::max(1, bench::IntOption(argc, argv, "rate", 25));

    const bench::TShownGrid grid(program.App());
    bench::TBareViews floor;
    bench::Pause(500);

    const std::vector<std::string> kinds = {"pages-large", "real-large"};
    for (const std::string& kind : kinds)
        if (bench::Chosen(argc, argv, kind, kinds))
            MeasureKind(kind == kinds[0] ? "small pages" : "realistic pages", root + "/" + kind,
                        repeat, delayMs, rateHz, floor);
    std::printf("dialogs shown: %zu\n", grid.DialogsShown());
    return 0;
}
