#include "tests/engine/engine_fixture.h"

#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QWebEngineView>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

using namespace testing_support;

void EngineTest::SetUp() {
    TFormTest::SetUp();
    Form->Show();
}

void EngineTest::TearDown() {
    for (QWebEngineView* window : BrowserWindows())
        window->window()->close();
    TFormTest::TearDown();
    QTest::qWait(0);
}

bool EngineTest::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QColor EngineTest::CentreColour(QWidget* view) {
    const QImage image = view->grab().toImage();
    if (image.isNull())
        return {};
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QWebEngineView* EngineTest::PaneView(int n) const {
    return static_cast<vcl::TQtWebEngine&>(Form->PaneBrowser(n)->Engine()).View();
}

bool EngineTest::PaneShows(int n, const QColor& colour, int timeoutMs) {
    return WaitUntil([&] { return CentreColour(PaneView(n)) == colour; }, timeoutMs);
}

void EngineTest::ClickLine(int i) {
    auto* list = static_cast<QListWidget*>(Form->ListBox1->Handle());
    list->scrollToItem(list->item(i));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(i)).center());
}

std::vector<std::string> EngineTest::Captions() const {
    std::vector<std::string> c;
    for (int n = 1; n <= 9; ++n)
        c.push_back(Form->PaneFrame(n)->Caption());
    return c;
}

std::vector<QWebEngineView*> EngineTest::BrowserWindows() {
    std::vector<QWebEngineView*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<vcl::TBrowserWindow*>(w))
            out.push_back(window->View());
    return out;
}

int EngineTest::VisibleDialogs() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w))
            ++count;
    return count;
}

namespace {

// A process that ends while its file is read makes the read fail (a stream would throw):
// what was read so far, or nothing, is what it held.
std::string procFile(const std::string& pid, const char* name) {
    const int fd = ::open(("/proc/" + pid + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

} // namespace

std::vector<int> EngineTest::RendererProcesses() {
    // Every process with its parent and command line; the renderers are this program's
    // descendants started as renderers, or forked by the engine's sandboxed zygote (they keep
    // the zygote's command line; the other zygote forks utility processes).
    std::multimap<int, int> children;
    std::map<int, std::string> commandLines;
    // Processes come and go while /proc is read: the listing must not throw.
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = procFile(pid, "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        children.emplace(parent, std::atoi(pid.c_str()));
        commandLines[std::atoi(pid.c_str())] = procFile(pid, "cmdline");
    }
    auto has = [](const std::string& cmdline, const std::string& arg) {
        return cmdline.find(arg) != std::string::npos;
    };
    std::vector<int> renderers;
    std::vector<int> open{static_cast<int>(getpid())};
    while (!open.empty()) {
        const int pid = open.back();
        open.pop_back();
        const std::string& parentLine = commandLines[pid];
        auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            const std::string& line = commandLines[it->second];
            const bool forkedRenderer = has(line, "--type=zygote") &&
                                        has(parentLine, "--type=zygote") &&
                                        !has(parentLine, "--no-zygote-sandbox");
            if (has(line, "--type=renderer") || forkedRenderer)
                renderers.push_back(it->second);
            open.push_back(it->second);
        }
    }
    return renderers;
}

std::string ColourPage(const QColor& colour) {
    return "<!DOCTYPE html><html><body style=\"margin:0;background:" + colour.name().toStdString() +
           "\"></body></html>";
}
