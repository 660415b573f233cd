// Named pipes and devices under page names, in a page's frames and images, as typed addresses
// and in a browser window: the engine is never handed one, the other panes show their pages.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/webbrowser.h"
#include "vcl/sysutils.h"

#include <QWebEngineView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

const QColor Red(255, 0, 0), Blue(0, 0, 255);

// Whether something holds the pipe open for reading, or waits in open() to: only then can it
// be opened for writing without waiting. The open also frees such a reader, so that a
// failing test does not hang the program's end.
bool someoneReads(const std::string& pipe) {
    const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace

TEST_F(EngineTest, PipesAndDevicesAreNeverHandedToTheEngine) {
    Dir.Touch("pages/a.htm", ColourPage(Red));
    const std::string pipe = Dir.Path() + "/pages/x.htm";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Dir.Path() + "/pages/zero.htm");
    Dir.Touch("pages/b.htm",
              "<html><body style=\"margin:0;background:#0000ff\"><img src=\"x.htm\">"
              "<iframe src=\"x.htm\"></iframe><iframe src=\"zero.htm\"></iframe>"
              "<script src=\"x.htm\"></script><link rel=\"stylesheet\" href=\"x.htm\">"
              "</body></html>");
    Enter(Dir.Path() + "/pages");
    ASSERT_EQ(Form->EntryCount, 4);

    for (int n = 1; n <= 4; ++n) {
        const std::string name = SlotOf(Form->FList, n).Name;
        if (name == "a.htm" || name == "b.htm") {
            EXPECT_TRUE(PaneShows(n, name == "a.htm" ? Red : Blue)) << "pane " << n;
        }
    }
    // The pipe as a typed address, as a file address, and opened in a browser window.
    Form->ShowInPane(vcl::WideString(pipe), 5, 0);
    Form->ShowInPane(vcl::WideString("file://" + pipe), 6, 0);
    Form->ShowInPane(vcl::WideString(pipe), 10, vcl::navOpenInNewWindow);
    Form->ShowInPane(vcl::WideString("/dev/zero"), 7, 0);
    EXPECT_TRUE(WaitUntil([&] {
        for (int n = 1; n <= 9; ++n)
            if (PaneView(n)->page()->isLoading())
                return false;
        for (QWebEngineView* window : BrowserWindows())
            if (window->page()->isLoading())
                return false;
        return !BrowserWindows().empty();
    }));
    EXPECT_FALSE(someoneReads(pipe));
    EXPECT_TRUE(Dialogs->empty());
}
