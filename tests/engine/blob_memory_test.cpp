// Memory a page keeps in the program's own process, outside its renderer: the engine holds
// the bytes of a page's Blobs there. Four panes whose pages each make 24 Blobs of 64 MB must
// not take the program's process past its bound, and the other panes keep showing pages.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/browser_window.h"
#include "vcl/browser/renderer_policy.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const QColor Green(0, 160, 0), Blue(0, 0, 255);

// What the program may gain beyond its bound before the pages that hold it are gone: the
// Blobs that arrive between two probes and while the renewed pages' renderers end. Four
// pages can make 1.2 GB a second, and on a machine busy with other engine tests the probes
// come late: 904 MB of growth was seen once in a full parallel run, against 600-860 MB
// alone. Without the bound the engine's own limit is reached (about 2 GB, 1.6 GB for one
// window's page), well past this.
constexpr std::int64_t SlackBytes = std::int64_t(768) << 20;

// The program's resident memory, in bytes.
std::int64_t ProgramResident() {
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    long long size = 0;
    long long resident = 0;
    const int read = f ? std::fscanf(f, "%lld %lld", &size, &resident) : 0;
    if (f)
        std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// The most the program holds while the event loop runs for `ms`, starting from `from`.
std::int64_t PeakResident(std::int64_t from, int ms) {
    std::int64_t peak = from;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        peak = std::max(peak, ProgramResident());
        QTest::qWait(50);
    } while (std::chrono::steady_clock::now() < end);
    return peak;
}

// Makes 24 Blobs of 64 MB, one every 50 ms, and keeps them; says in its title when done.
std::string BlobBomb() {
    return "<html><body style=\"margin:0;background:#a00000\"><script>"
           "const kept = []; let made = 0;"
           "const step = () => {"
           " kept.push(new Blob([new Uint8Array(64 << 20).fill(made + 1)]));"
           " if (++made < 24) setTimeout(step, 50); else document.title = 'made ' + made; };"
           "setTimeout(step, 100);"
           "</script></body></html>";
}

} // namespace

TEST_F(EngineTest, BlobsAPageKeepsInTheProgramCountAgainstItAndTheOtherPanesWork) {
    for (int n = 5; n <= 9; ++n)
        Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), n, 0);
    for (int n = 5; n <= 9; ++n)
        ASSERT_TRUE(PaneShows(n, Green)) << "pane " << n;
    const std::int64_t before = ProgramResident();

    for (int n = 1; n <= 4; ++n)
        Form->ShowInPane(
            vcl::WideString(Dir.Touch("bomb" + std::to_string(n) + ".htm", BlobBomb())), n, 0);
    // Long enough for the four pages to make all their Blobs, several times over.
    const std::int64_t peak = PeakResident(before, 15000);
    const std::int64_t after = ProgramResident();
    std::printf("program resident: %lld MB before, %lld MB at the peak, %lld MB after\n",
                static_cast<long long>(before >> 20), static_cast<long long>(peak >> 20),
                static_cast<long long>(after >> 20));

    const vcl::TRendererLimits& limits = *vcl::RendererLimits;
    EXPECT_LT(peak - before, limits.ProgramGrowthBytes + SlackBytes);
    // The renewed pages' Blobs are given back to the system, not kept for later.
    EXPECT_LT(after - before, limits.MinChargeBytes * 2);

    for (int n = 5; n <= 9; ++n)
        EXPECT_TRUE(PaneShows(n, Green)) << "pane " << n;
    for (int n = 1; n <= 9; ++n)
        Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), n, 0);
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(PaneShows(n, Blue)) << "pane " << n;
    EXPECT_TRUE(Dialogs->empty());
}

// A page in a browser window keeps its Blobs in the program's process as a pane's page does:
// before its page was watched, one such window took the program from 239 MB to 1.85 GB
// (64 MB to 1,683 MB here; 570 MB at the peak with it).
TEST_F(EngineTest, BlobsAPageInABrowserWindowKeepsCountAgainstIt) {
    const QUrl bomb =
        QUrl::fromLocalFile(QString::fromStdString(Dir.Touch("bomb.htm", BlobBomb())));
    const std::int64_t before = ProgramResident();
    vcl::TBrowserWindow* window = vcl::OpenBrowserWindow(bomb);
    const std::int64_t peak = PeakResident(before, 15000);
    std::printf("program resident: %lld MB before, %lld MB at the peak\n",
                static_cast<long long>(before >> 20), static_cast<long long>(peak >> 20));
    EXPECT_LT(peak - before, vcl::RendererLimits->ProgramGrowthBytes + SlackBytes);
    // The window keeps its address, and shows the next page it is given.
    EXPECT_EQ(window->View()->url(), bomb);
    window->View()->load(
        QUrl::fromLocalFile(QString::fromStdString(Dir.Touch("blue.htm", ColourPage(Blue)))));
    EXPECT_TRUE(WaitUntil([&] {
        return window->View()->url().fileName() == u"blue.htm" &&
               !window->View()->page()->isLoading();
    }));
    window->close();
}
