// A full /dev/shm leaves every renderer unable to start: the user is told once per run, in an
// error box that names it and says what to do, whether the program finds it full as a pane is
// given its page or as a renderer ends.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/shared_memory.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

const QColor Red(255, 0, 0), Blue(0, 0, 255);

// /dev/shm with as much room as the test says.
class TestSpace : public vcl::TSharedMemorySpace {
public:
    explicit TestSpace(const std::int64_t& available) : available_(available) {}
    std::int64_t AvailableBytes() const override { return available_; }

private:
    const std::int64_t& available_;
};

} // namespace

class SharedMemoryTest : public EngineTest {
protected:
    std::int64_t Available = std::int64_t(1) << 30;
    kelmora::ScopedOverride<vcl::TSharedMemorySpace> Space{vcl::SharedMemorySpace,
                                                           std::make_unique<TestSpace>(Available)};

    void EndRenderer(int pane) {
        QSignalSpy ended(PaneView(pane)->page(), &QWebEnginePage::renderProcessTerminated);
        ::kill(static_cast<pid_t>(PaneView(pane)->page()->renderProcessPid()), SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
        QTest::qWait(100);
    }

    void ExpectOneBox() {
        ASSERT_EQ(Dialogs->size(), 1u);
        EXPECT_EQ((*Dialogs)[0].Kind, vcl::mtError);
        EXPECT_EQ((*Dialogs)[0].Text, vcl::SharedMemoryFullMessage);
        EXPECT_NE((*Dialogs)[0].Text.find("/dev/shm"), std::string::npos);
    }
};

TEST_F(SharedMemoryTest, ANearlyFullSharedMemoryIsReportedOnceWhenPanesAreGivenPages) {
    Available = vcl::TSharedMemorySpace::NearlyFullBytes - 1;
    const std::string red = Dir.Touch("red.htm", ColourPage(Red));
    for (int n = 1; n <= 9; ++n)
        Form->ShowInPane(vcl::WideString(red), n, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs->empty(); }));
    ASSERT_TRUE(PaneShows(1, Red));
    EndRenderer(1);
    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    ExpectOneBox();
}

TEST_F(SharedMemoryTest, ARendererEndingWhenSharedMemoryHasRunOutIsReportedOnce) {
    const std::string red = Dir.Touch("red.htm", ColourPage(Red));
    for (int n = 1; n <= 3; ++n)
        Form->ShowInPane(vcl::WideString(red), n, 0);
    ASSERT_TRUE(PaneShows(3, Red));
    // With room to spare, an ending renderer is nothing to tell.
    EndRenderer(1);
    EXPECT_TRUE(Dialogs->empty());

    Available = 0;
    EndRenderer(2);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs->empty(); }));
    EndRenderer(3);
    ExpectOneBox();
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}

TEST_F(SharedMemoryTest, ANearlyFullSharedMemoryIsReportedWhenABrowserWindowIsOpened) {
    Available = 0;
    Form->ShowInPane(vcl::WideString(Dir.Touch("red.htm", ColourPage(Red))), 10,
                     vcl::navOpenInNewWindow);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs->empty(); }));
    EXPECT_EQ(BrowserWindows().size(), 1u);
    ExpectOneBox();
}

// Without an answer to how much room there is, nothing is said.
TEST_F(SharedMemoryTest, AnUnknownRoomIsNotReported) {
    Available = -1;
    Form->ShowInPane(vcl::WideString(Dir.Touch("red.htm", ColourPage(Red))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Red));
    EndRenderer(1);
    EXPECT_TRUE(Dialogs->empty());
}
