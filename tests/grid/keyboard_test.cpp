// The panes and the keyboard: a pane that holds the keyboard shows a frame around the part of it
// that is seen, and Esc there gives the keyboard back to the entry list.
#include "tests/grid/grid_fixture.h"

#include "vcl/keyboard_frame.h"

#include <QApplication>
#include <QTest>

namespace {

vcl::TKeyboardFrame* FrameOf(const vcl::TControl* control) {
    return control->Handle()->findChild<vcl::TKeyboardFrame*>();
}

} // namespace

class GridKeyboardTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Handle()));
        QApplication::setActiveWindow(Form->Handle());
    }
    // The panes whose frame shows.
    std::vector<int> Framed() const {
        std::vector<int> framed;
        for (int n = 1; n <= 9; ++n)
            if (const QWidget* frame = FrameOf(Form->PaneBrowser(n)); frame && frame->isVisible())
                framed.push_back(n);
        return framed;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_F(GridKeyboardTest, APaneThatHoldsTheKeyboardIsFramedAndEscGivesItBackToTheList) {
    Form->ListBox1->SetFocus();
    EXPECT_EQ(Framed(), std::vector<int>{});
    for (int n : {1, 5, 9}) {
        SCOPED_TRACE(n);
        vcl::TWebBrowser* pane = Form->PaneBrowser(n);
        pane->SetFocus();
        ASSERT_EQ(Framed(), std::vector<int>{n});
        EXPECT_EQ(FrameOf(pane)->geometry(), pane->Handle()->rect());
        // Esc with a modifier is the page's.
        Press(Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(pane->Focused());
        Press(Qt::Key_Escape);
        EXPECT_TRUE(Form->ListBox1->Focused());
        EXPECT_EQ(Framed(), std::vector<int>{});
    }
}

TEST_F(GridKeyboardTest, TheFrameOfAWidenedPaneOneLiesOnThePartSeenInItsBox) {
    Form->SetBounds(Form->Left(), Form->Top(), 1400, 900);
    ASSERT_GT(Form->WebBrowser1->Width(), 1000);
    Form->WebBrowser1->SetFocus();
    ASSERT_EQ(Framed(), std::vector<int>{1});
    const QWidget* box = Form->GroupBox1->Handle();
    const int left = Form->WebBrowser1->Left(), top = Form->WebBrowser1->Top();
    EXPECT_EQ(FrameOf(Form->WebBrowser1)->geometry(),
              QRect(0, 0, box->width() - left, box->height() - top));
}
