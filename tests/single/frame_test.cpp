// kelmora-single under a window manager, with a real frame: maximised at start, restored to
// 100,100 at its design size, the layout that follows the outer width, and one window from
// the start.
#include "tests/single/single_fixture.h"
#include "tests/support/x11_frame.h"

#include <QScreen>

using testing_support::ClientOnScreen;
using testing_support::FrameOnScreen;
using testing_support::WaitUntilFramed;

namespace {

struct Layout {
    int browserWidth, browserHeight, listTop, listHeight, treeHeight, endTop, boxTop;
    bool operator==(const Layout&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Layout& l) {
    return os << l.browserWidth << "x" << l.browserHeight << " list@" << l.listTop << "+"
              << l.listHeight << " tree " << l.treeHeight << " end@" << l.endTop << " box@"
              << l.boxTop;
}

// The layout the formulas give for an outer size, with the design baselines.
Layout For(int width, int height) {
    const int listTop = height * 101 / 200;
    return {width - 232 - 30,  height - 16 - 50, listTop,         listTop - 25 - 70,
            listTop - 56 - 20, height - 25 - 50, height - 25 - 50};
}

} // namespace

class SingleFrameTest : public SingleTest {
protected:
    void SetUp() override {
        SingleTest::SetUp();
        designWidth_ = Form->Width();
        designHeight_ = Form->Height();
        Form->Show();
        ASSERT_TRUE(WaitUntilFramed(Form->Handle()));
        // Maximised as the window manager shows it, before anything else is done.
        ASSERT_TRUE(SettlesAt(Form->Handle()->screen()->availableGeometry()));
    }
    Layout Now() const {
        return {Form->WebBrowser1->Width(),
                Form->WebBrowser1->Height(),
                Form->FileListBox1->Top(),
                Form->FileListBox1->Height(),
                Form->DirectoryListBox1->Height(),
                Form->Button1->Top(),
                Form->CheckBox1->Top()};
    }
    bool SettlesAt(const QRect& frame) {
        return testing_support::Settles([&] {
            return FrameOnScreen(Form->Handle()) == frame && Form->Width() == frame.width() &&
                   Form->Height() == frame.height() && Form->CurHeight == frame.height();
        });
    }
    void Restore() {
        Form->SetWindowState(vcl::wsNormal);
        ASSERT_TRUE(SettlesAt(QRect(100, 100, designWidth_, designHeight_)))
            << "frame " << FrameOnScreen(Form->Handle()).x() << ","
            << FrameOnScreen(Form->Handle()).y() << " " << FrameOnScreen(Form->Handle()).width()
            << "x" << FrameOnScreen(Form->Handle()).height();
    }
    int designWidth_ = 0, designHeight_ = 0;
};

TEST_F(SingleFrameTest, StartsMaximisedWithTheLayoutOfTheScreensWidth) {
    const QRect screen = Form->Handle()->screen()->availableGeometry();
    EXPECT_TRUE(Form->Handle()->isMaximized());
    EXPECT_EQ(Now(), For(screen.width(), screen.height()));
    EXPECT_EQ(Form->LastWidth, screen.width());
}

TEST_F(SingleFrameTest, RestoredItsFrameStandsAtOneHundredWithTheDesignSize) {
    Restore();
    EXPECT_EQ(ClientOnScreen(Form->Handle()).size(), QSize(820, 544));
    EXPECT_EQ(Form->Left(), 100);
    EXPECT_EQ(Form->Top(), 100);
    EXPECT_EQ(Form->LastWidth, designWidth_);
    EXPECT_EQ(Now(), For(designWidth_, designHeight_));
}

TEST_F(SingleFrameTest, AHeightOnlyChangeMovesNothingAndTheWorkedExampleHolds) {
    Restore();
    const Layout restored = Now();
    Form->Handle()->resize(Form->ClientWidth(), Form->ClientHeight() + 90);
    ASSERT_TRUE(SettlesAt(QRect(100, 100, designWidth_, designHeight_ + 90)));
    EXPECT_EQ(Now(), restored);

    // The worked example: outer 1000 x 700.
    Form->SetBounds(Form->Left(), Form->Top(), 1000, 700);
    ASSERT_TRUE(SettlesAt(QRect(100, 100, 1000, 700)));
    EXPECT_EQ(Now(), (Layout{738, 634, 353, 258, 277, 625, 625}));
}

// With the real engine: the window is made once, with the surface its pane needs, and keeps
// its X window when the pane shows its first page.
class SingleEngineFrameTest
    : public testing_support::TFormTest<TForm1, testing_support::TBrowserEngine::Real> {};

TEST_F(SingleEngineFrameTest, TheWindowKeepsItsWindowThroughTheFirstPage) {
    Dir.Touch("blue.htm", "<html><body style=\"margin:0;background:rgb(0,0,255)\"></body></html>");
    Form = std::make_unique<TForm1>();
    Form->DoCreate();
    Form->Show();
    ASSERT_TRUE(WaitUntilFramed(Form->Handle()));
    testing_support::TWindowIdChanges changes;
    const WId id = Form->Handle()->winId();

    auto* list = static_cast<QListWidget*>(Form->FileListBox1->Handle());
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(testing_support::Settles(
        [&] {
            const QImage shown = Form->WebBrowser1->Handle()->grab().toImage();
            return !shown.isNull() && shown.pixelColor(shown.rect().center()) == QColor(0, 0, 255);
        },
        20000));
    // Time for a window made anew to be mapped.
    QTest::qWait(300);
    EXPECT_EQ(changes.Of(Form->Handle()), 0);
    EXPECT_EQ(Form->Handle()->winId(), id);
    EXPECT_TRUE(testing_support::Viewable(id));
}
