// The layout that follows the window's width: four controls moved and sized by fixed
// formulas from the outer size, applied only when the width has changed.
#include "tests/grid/grid_fixture.h"

#include <QTest>

class LayoutTest : public GridTest {
public:
    struct Layout {
        int browserWidth, browserHeight, endTop, listTop, listHeight, treeHeight;
        bool operator==(const Layout&) const = default;
    };

protected:
    void SetUp() override {
        GridTest::SetUp();
        Form->Show();
        QTest::qWait(10);
    }
    void ResizeTo(int width, int height) {
        Form->SetBounds(Form->Left(), Form->Top(), width, height);
        QTest::qWait(10);
        ASSERT_EQ(Form->Width(), width);
        ASSERT_EQ(Form->Height(), height);
    }
    Layout Now() const {
        return {Form->WebBrowser1->Width(), Form->WebBrowser1->Height(),
                Form->Button1->Top(),       Form->ListBox1->Top(),
                Form->ListBox1->Height(),   Form->DirectoryListBox1->Height()};
    }
};

std::ostream& operator<<(std::ostream& os, const LayoutTest::Layout& l) {
    return os << l.browserWidth << "x" << l.browserHeight << " end@" << l.endTop << " list@"
              << l.listTop << "+" << l.listHeight << " tree " << l.treeHeight;
}

TEST_F(LayoutTest, StartingTheWindowMovesNothing) {
    EXPECT_EQ(Now(), (Layout{193, 177, 664, 328, 321, 249}));
}

TEST_F(LayoutTest, WidthChangesApplyTheFormulas) {
    struct Case {
        int width, height;
        Layout expected;
    } cases[] = {
        // 1000 - 16 - 30, 800 - 24 - 50; ListTop 80800 / 200 = 404.
        {1000, 800, {954, 726, 725, 404, 309, 328}},
        // 801 * 101 / 200 = 404.505 truncates to 404.
        {1001, 801, {955, 727, 726, 404, 309, 328}},
        {1200, 700, {1154, 626, 625, 353, 258, 277}},
        // A tiny window hands zero and negative values on unchanged.
        {40, 60, {-6, -14, -15, 30, -65, -46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ResizeTo(c.width, c.height);
        EXPECT_EQ(Now(), c.expected);
        EXPECT_EQ(Form->LastWidth, c.width);
    }
    // The "URL" button stays at its design place whatever the height.
    EXPECT_EQ(Form->Button2->Top(), 664);
    EXPECT_EQ(Form->Button2->Left(), 40);
}

TEST_F(LayoutTest, HeightAloneMovesNothingUntilTheWidthChanges) {
    ResizeTo(1000, 800);
    const Layout before = Now();
    ResizeTo(1000, 900);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Form->CurHeight, 900);
    ResizeTo(1001, 900);
    EXPECT_EQ(Now(), (Layout{955, 826, 825, 454, 359, 378}));
}

TEST_F(LayoutTest, NarrowingBackToTheFormerWidthAppliesTheLayoutAgain) {
    const int start = Form->Width();
    ResizeTo(start + 50, 800);
    ResizeTo(start, 700);
    EXPECT_EQ(Now(), (Layout{start - 46, 626, 625, 353, 258, 277}));
}
