// The panes and the keyboard in a real window under a window manager, with the real engine:
// Tab walks from the entry list into the panes' pages, the pane that holds the keyboard is
// drawn framed, and Esc gives the keyboard back to the list.
#include "grid/form1.h"
#include "tests/support/form_test.h"
#include "tests/support/x11_frame.h"

#include "vcl/keyboard_frame.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

std::string PageWithLinks(int n) {
    return "<html><body style=\"background:#fff\"><h1>" + std::to_string(n) +
           "</h1><a href=\"#a\">a</a> <a href=\"#b\">b</a></body></html>";
}

} // namespace

class GridKeyboardWmTest
    : public testing_support::TFormTest<TForm1, testing_support::TBrowserEngine::Real> {
protected:
    void SetUp() override {
        TFormTest::SetUp();
        for (int n = 1; n <= 9; ++n)
            Dir.Touch("pages/" + std::to_string(n) + ".htm", PageWithLinks(n));
        Form->Show();
        ASSERT_TRUE(testing_support::WaitUntilFramed(Form->Handle()));
        Form->Handle()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Handle()));
        Enter(Dir.Path() + "/pages");
        ASSERT_EQ(Form->EntryCount, 9);
    }
    // The pane whose window holds the keyboard, 0 for none.
    int PaneWithKeyboard() const {
        QWidget* focus = QApplication::focusWidget();
        for (int n = 1; n <= 9; ++n)
            if (focus && Form->PaneBrowser(n)->Handle()->isAncestorOf(focus))
                return n;
        return 0;
    }
    void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
};

TEST_F(GridKeyboardWmTest, TabWalksIntoAPaneThatIsDrawnFramedAndEscLeadsBackToTheList) {
    Form->ListBox1->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return Form->ListBox1->Focused(); }));
    // Tab leads on to the buttons and then into the first pane; its page takes the keys only
    // once it has loaded.
    int pane = 0;
    for (int i = 0; i < 12 && pane == 0; ++i) {
        Press(Qt::Key_Tab);
        WaitUntil([&] { return PaneWithKeyboard() != 0; }, 300);
        pane = PaneWithKeyboard();
    }
    ASSERT_NE(pane, 0);
    vcl::TWebBrowser* browser = Form->PaneBrowser(pane);
    auto* frame = browser->Handle()->findChild<vcl::TKeyboardFrame*>();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    // The frame is drawn over the page on the screen's image of the window.
    const QColor line = frame->palette().color(QPalette::Highlight);
    const QPoint corner = browser->Handle()->mapTo(Form->Handle(), QPoint(1, 1));
    EXPECT_TRUE(WaitUntil([&] {
        return Form->Handle()->grab().toImage().pixelColor(corner) == line;
    })) << Form->Handle()->grab().toImage().pixelColor(corner).name().toStdString();

    // Arrow keys and Tab stay in the page; Esc leads back to the list.
    Press(Qt::Key_Down);
    EXPECT_EQ(PaneWithKeyboard(), pane);
    Press(Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return Form->ListBox1->Focused(); }));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(Rec.Dialogs->empty());
}
