// kelmora-grid under a window manager, with a real frame: where the frame stands at start,
// and which changes of the outer size move the controls.
#include "tests/grid/grid_fixture.h"
#include "tests/support/x11_frame.h"

#include <QTest>

using testing_support::ClientOnScreen;
using testing_support::FrameOnScreen;
using testing_support::WaitUntilFramed;

namespace {

struct Layout {
    int browserWidth, browserHeight, endTop, listTop, listHeight, treeHeight;
    bool operator==(const Layout&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Layout& l) {
    return os << l.browserWidth << "x" << l.browserHeight << " end@" << l.endTop << " list@"
              << l.listTop << "+" << l.listHeight << " tree " << l.treeHeight;
}

constexpr Layout Design{193, 177, 664, 328, 321, 249};

} // namespace

class GridFrameTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        Form->Show();
        ASSERT_TRUE(WaitUntilFramed(Form->Handle()));
    }
    Layout Now() const {
        return {Form->WebBrowser1->Width(), Form->WebBrowser1->Height(),
                Form->Button1->Top(),       Form->ListBox1->Top(),
                Form->ListBox1->Height(),   Form->DirectoryListBox1->Height()};
    }
    // Waits until the server's frame has the outer size and the form has seen it.
    bool SettlesAt(int width, int height) {
        return testing_support::Settles([&] {
            const QRect frame = FrameOnScreen(Form->Handle());
            return frame.size() == QSize(width, height) && Form->Width() == width &&
                   Form->Height() == height && Form->CurHeight == height;
        });
    }
};

TEST_F(GridFrameTest, TheFrameStandsAtTenTenAndTheStartMovesNothing) {
    const QRect frame = FrameOnScreen(Form->Handle());
    EXPECT_EQ(frame.topLeft(), QPoint(10, 10)) << "client at " << ClientOnScreen(Form->Handle()).x()
                                               << "," << ClientOnScreen(Form->Handle()).y();
    EXPECT_EQ(ClientOnScreen(Form->Handle()).size(), QSize(974, 705));
    EXPECT_EQ(Form->Left(), 10);
    EXPECT_EQ(Form->Top(), 10);
    EXPECT_EQ(Form->Width(), frame.width());
    EXPECT_EQ(Form->Height(), frame.height());
    // The width taken at creation already held the frame, so showing it changed nothing.
    EXPECT_EQ(Form->LastWidth, frame.width());
    EXPECT_EQ(Now(), Design);
}

TEST_F(GridFrameTest, AHeightOnlyChangeMovesNothingAndAWidthChangeAppliesTheLayout) {
    const int width = Form->Width();
    const int height = Form->Height();
    // The lower edge dragged down: the client grows in height only.
    Form->Handle()->resize(Form->ClientWidth(), Form->ClientHeight() + 120);
    ASSERT_TRUE(SettlesAt(width, height + 120)) << Form->Width() << "x" << Form->Height();
    EXPECT_EQ(Now(), Design);
    EXPECT_EQ(Form->LastWidth, width);

    // The outer size 1000 x 800 of the worked example, frame included.
    Form->SetBounds(Form->Left(), Form->Top(), 1000, 800);
    ASSERT_TRUE(SettlesAt(1000, 800)) << Form->Width() << "x" << Form->Height();
    EXPECT_EQ(Now(), (Layout{954, 726, 725, 404, 309, 328}));
    EXPECT_EQ(Form->LastWidth, 1000);
    EXPECT_EQ(FrameOnScreen(Form->Handle()).topLeft(), QPoint(10, 10));
}
