// Start to window painted: from the moment kelmora-grid's process is started to the end of
// the first paint of its main window, against the same window whose ten browser controls
// hold plain widgets instead of browser views (the recording engine). Each run is a fresh
// process; the two kinds take turns. Also prints the engine processes that run once the
// window has been painted and has stood idle for a moment.
#include "bench/bench_support.h"
#include "bench/proc_memory.h"

#include "grid/form1.h"
#include "tests/support/recorders.h"
#include "vcl/application.h"

#include <QByteArray>
#include <QEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reports the end of the first paint of the window it watches.
class TFirstPaint : public QObject {
public:
    TFirstPaint(double started, bool countProcesses)
        : started_(started), countProcesses_(countProcesses) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The paint is over once the event has been handled: report right after it.
            QTimer::singleShot(0, [this] { Report(); });
        }
        return false;
    }

private:
    void Report() {
        std::printf("RESULT painted_ms=%.1f\n", bench::NowMs() - started_);
        std::fflush(stdout);
        if (countProcesses_) {
            QTimer::singleShot(1500, [] {
                std::printf("PROCESSES");
                for (const auto& [kind, count] : bench::KindCounts(bench::ProcessTree(getpid())))
                    std::printf(" %s=%d", kind.c_str(), count);
                std::printf(" pss_kb=%ld\n", bench::TotalPssKb(bench::ProcessTree(getpid())));
                std::fflush(stdout);
                _exit(0);
            });
            return;
        }
        _exit(0);
    }

    double started_;
    bool countProcesses_;
    bool seen_ = false;
};

// One start of the program in this process, as its main() starts it.
int RunChild(int argc, char** argv, const std::string& kind, double started) {
    vcl::TApplication app(argc, argv);
    std::unique_ptr<testing_support::TRecorders> bare;
    if (kind == "bare")
        bare = std::make_unique<testing_support::TRecorders>();
    app.Initialize();
    app.CreateForm(Form1);
    TFirstPaint watch(started, std::getenv("KELMORA_BENCH_COUNT") != nullptr);
    Form1->Handle()->installEventFilter(&watch);
    return app.Run();
}

struct Run {
    double painted = -1;
    std::string processes;
};

Run StartOnce(const char* self, const char* kind, bool countProcesses) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (countProcesses)
        env.insert("KELMORA_BENCH_COUNT", "1");
    child.setProcessEnvironment(env);
    // The engine's start-up chatter would drown the table.
    child.setStandardErrorFile(QProcess::nullDevice());
    const double started = bench::NowMs();
    child.start(QString::fromLocal8Bit(self),
                {QStringLiteral("--child=") + kind,
                 QStringLiteral("--started=") + QString::number(started, 'f', 3)});
    if (!child.waitForFinished(60000))
        child.kill();
    Run run;
    for (const QString& line :
         QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("RESULT painted_ms="))
            run.painted = line.mid(18).toDouble();
        if (line.startsWith("PROCESSES"))
            run.processes = line.mid(10).toStdString();
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    std::string kind;
    double started = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--child=", 0) == 0)
            kind = arg.substr(8);
        if (arg.rfind("--started=", 0) == 0)
            started = std::atof(arg.c_str() + 10);
    }
    if (!kind.empty()) {
        int childArgc = 1;
        return RunChild(childArgc, argv, kind, started);
    }

    const int repeat = bench::IntOption(argc, argv, "repeat", 15);
    std::vector<double> views, bare;
    for (int i = 0; i < repeat; ++i) {
        // The two kinds take turns at going first.
        const bool viewsFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isViews = (k == 0) == viewsFirst;
            const Run run = StartOnce(argv[0], isViews ? "views" : "bare", false);
            if (run.painted < 0) {
                std::fprintf(stderr, "run %d (%s) gave no result\n", i + 1,
                             isViews ? "views" : "bare");
                continue;
            }
            (isViews ? views : bare).push_back(run.painted);
        }
    }
    std::printf("start to window painted, fresh process each run, median of %d runs\n", repeat);
    bench::PrintRow("start to painted, against no browser views", views, bare, 1.3);
    const Run idle = StartOnce(argv[0], "views", true);
    std::printf("engine processes 1.5 s after the window was painted, at idle: %s\n",
                idle.processes.c_str());
    return 0;
}
