// The layout that follows the window's width: the pane, the file list, the folder tree, the
// "one click" box and "End", moved and sized by fixed formulas from the outer size.
#include "tests/single/single_fixture.h"

class LayoutTest : public SingleTest {
public:
    struct Layout {
        int browserWidth, browserHeight, listTop, listHeight, treeHeight, endTop, boxTop;
        bool operator==(const Layout&) const = default;
    };

protected:
    void SetUp() override {
        SingleTest::SetUp();
        ShowWindow();
        Form->SetWindowState(vcl::wsNormal);
        QTest::qWait(20);
    }
    void ResizeTo(int width, int height) {
        Form->SetBounds(Form->Left(), Form->Top(), width, height);
        QTest::qWait(10);
        ASSERT_EQ(Form->Width(), width);
        ASSERT_EQ(Form->Height(), height);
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
};

std::ostream& operator<<(std::ostream& os, const LayoutTest::Layout& l) {
    return os << l.browserWidth << "x" << l.browserHeight << " list@" << l.listTop << "+"
              << l.listHeight << " tree " << l.treeHeight << " end@" << l.endTop << " box@"
              << l.boxTop;
}

TEST_F(LayoutTest, WidthChangesApplyTheFormulas) {
    struct Case {
        int width, height;
        Layout expected;
    } cases[] = {
        // 1000 - 232 - 30, 700 - 16 - 50; ListTop 70700 / 200 = 353.5 truncates to 353.
        {1000, 700, {738, 634, 353, 258, 277, 625, 625}},
        // 70801 / 200 = 354.005 and 70599 / 200 = 352.995.
        {1001, 701, {739, 635, 354, 259, 278, 626, 626}},
        {1002, 699, {740, 633, 352, 257, 276, 624, 624}},
        // Too small a window: zero and negative values are handed on as computed.
        {262, 66, {0, 0, 33, -62, -43, -9, -9}},
        {200, 60, {-62, -6, 30, -65, -46, -15, -15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ResizeTo(c.width, c.height);
        EXPECT_EQ(Now(), c.expected);
        EXPECT_EQ(Form->LastWidth, c.width);
    }
    // What the layout never moves.
    EXPECT_EQ(Form->WebBrowser1->Left(), 232);
    EXPECT_EQ(Form->WebBrowser1->Top(), 16);
    EXPECT_EQ(Form->DirectoryListBox1->Top(), 56);
    EXPECT_EQ(Form->DriveComboBox1->Handle()->geometry(), QRect(24, 16, 177, 21));
    EXPECT_EQ(Form->Button1->Left(), 144);
    EXPECT_EQ(Form->CheckBox1->Left(), 40);
    EXPECT_EQ(Form->CheckBox1->Height(), 25);
}

TEST_F(LayoutTest, HeightAloneMovesNothingUntilTheWidthChanges) {
    ResizeTo(1000, 700);
    const Layout before = Now();
    ResizeTo(1000, 900);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Form->CurHeight, 900);
    ResizeTo(1001, 900);
    // ListTop 90900 / 200 = 454.
    EXPECT_EQ(Now(), (Layout{739, 834, 454, 359, 378, 825, 825}));
}
