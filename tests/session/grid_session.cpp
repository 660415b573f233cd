// kelmora-grid driven by its command line, for the tests and scripts that watch the whole
// program end: each argument is one step, taken in order on the program's own event loop.
//
//   --folder DIR     enter DIR through the folder tree (the scan, the list, page 1)
//   --pane N ADDR    show ADDR in pane N, as a typed address is shown
//   --url            press "URL"
//   --line I         click line I of the entry list (from 0)
//   --wait MS        let the panes work for MS milliseconds
//   --until-shown MS wait (at most MS milliseconds) until each pane whose page's file name ends
//                    in a colour ("...-rrggbb.htm") shows that colour at its middle; writes on
//                    standard error how long that took
//   --end            press "End"
//   --close          close the main window
//   --hang-at-end    make the clean-up after the message loop wait for ever
//   --crash-at-end   make a thread crash during that clean-up
//
// The exit status is the program's own.
#include "grid/form1.h"

#include "vcl/application.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/sysutils.h"

#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Step = std::function<int()>; // returns how long to wait before the next step

bool panesShowTheirColours() {
    static const QRegularExpression named(QStringLiteral("-([0-9a-f]{6})\\.html?$"));
    for (int n = 1; n <= 9; ++n) {
        QWebEngineView* view =
            static_cast<vcl::TQtWebEngine&>(Form1->PaneBrowser(n)->Engine()).View();
        const QRegularExpressionMatch colour = named.match(view->page()->requestedUrl().fileName());
        if (!colour.hasMatch())
            continue;
        const QImage image = view->grab().toImage();
        if (image.isNull() || image.pixelColor(image.width() / 2, image.height() / 2) !=
                                  QColor(QLatin1Char('#') + colour.captured(1)))
            return false;
    }
    return true;
}

// Checks the panes every 20 ms in a loop of its own, so that the next step waits for it.
int untilShown(int limitMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (panesShowTheirColours() || clock.hasExpired(limitMs))
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    if (panesShowTheirColours())
        std::fprintf(stderr, "kelmora-session: shown after %lld ms\n",
                     static_cast<long long>(clock.elapsed()));
    else
        std::fprintf(stderr, "kelmora-session: not shown within %d ms\n", limitMs);
    return 0;
}

std::vector<Step> readSteps(int argc, char** argv) {
    std::vector<Step> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--folder") {
            const std::string dir = next();
            steps.push_back([dir] {
                Form1->DirectoryListBox1->SetDirectory(dir);
                return 0;
            });
        } else if (a == "--pane") {
            const int n = std::atoi(next().c_str());
            const std::string address = next();
            steps.push_back([n, address] {
                Form1->ShowInPane(vcl::WideString(address), n, 0);
                return 0;
            });
        } else if (a == "--url") {
            steps.push_back([] {
                Form1->Button2->Click();
                return 0;
            });
        } else if (a == "--line") {
            const int line = std::atoi(next().c_str());
            steps.push_back([line] {
                Form1->ListBox1->SetItemIndex(line);
                Form1->ListBox1Click(Form1->ListBox1);
                return 0;
            });
        } else if (a == "--wait") {
            const int ms = std::atoi(next().c_str());
            steps.push_back([ms] { return ms; });
        } else if (a == "--until-shown") {
            const int ms = std::atoi(next().c_str());
            steps.push_back([ms] { return untilShown(ms); });
        } else if (a == "--end") {
            steps.push_back([] {
                Form1->Button1->Click();
                return 0;
            });
        } else if (a == "--close") {
            steps.push_back([] {
                Form1->Handle()->close();
                return 0;
            });
        } else if (a == "--hang-at-end") {
            steps.push_back([] {
                vcl::Application->AddShutdownHook([] {
                    for (;;)
                        std::this_thread::sleep_for(std::chrono::hours(1));
                });
                return 0;
            });
        } else if (a == "--crash-at-end") {
            steps.push_back([] {
                vcl::Application->AddShutdownHook(
                    [] { std::thread([] { std::raise(SIGSEGV); }).join(); });
                return 0;
            });
        } else {
            std::fprintf(stderr, "unknown step %s\n", a.c_str());
            std::exit(2);
        }
    }
    return steps;
}

void runFrom(const std::vector<Step>& steps, size_t i) {
    if (i >= steps.size())
        return;
    const int wait = steps[i]();
    QTimer::singleShot(wait, [&steps, i] { runFrom(steps, i + 1); });
}

} // namespace

int main(int argc, char** argv) {
    vcl::TApplication app(argc, argv);
    const std::vector<Step> steps = readSteps(argc, argv);
    app.Initialize();
    app.CreateForm(Form1);
    QTimer::singleShot(0, [&steps] { runFrom(steps, 0); });
    return app.Run();
}
