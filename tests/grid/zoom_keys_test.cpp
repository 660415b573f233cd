// The panes' zoom with the recording engine: every pane fits a desktop layout, the window's
// zoom keys and Ctrl+wheel over a pane zoom all nine together and send no page, and keys
// typed inside a pane stay with the pane.
#include "tests/grid/grid_fixture.h"

#include <QTest>
#include <QTreeWidget>

using testing_support::TRecordingEngine;

class ZoomKeysTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        Form->Show();
    }
    static TRecordingEngine& EngineOf(vcl::TWebBrowser* b) {
        return static_cast<TRecordingEngine&>(b->Engine());
    }
    std::vector<int> Levels() const {
        std::vector<int> levels;
        for (int n = 1; n <= 9; ++n)
            levels.push_back(EngineOf(Form->PaneBrowser(n)).zoomLevel);
        return levels;
    }
    static std::vector<int> All(int level) { return std::vector<int>(9, level); }
};

TEST_F(ZoomKeysTest, EveryPaneFitsADesktopLayoutAndTheOpenerShowsPagesAsTheyAre) {
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(EngineOf(Form->PaneBrowser(n)).fitWidth, 1280) << "pane " << n;
    EXPECT_EQ(EngineOf(Form->WebBrowser10).fitWidth, 0);
    EXPECT_EQ(Levels(), All(0));
}

TEST_F(ZoomKeysTest, TheWindowsZoomKeysZoomAllPanesAndSendNoPage) {
    Dir.Touch("pages/a.htm");
    Enter(Dir.Path() + "/pages");
    Rec.Requests->clear();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int level;
    } keys[] = {
        {Qt::Key_Plus, ctrl, 1},
        {Qt::Key_Equal, ctrl, 2},
        {Qt::Key_Plus, ctrl | Qt::ShiftModifier, 3},
        {Qt::Key_Plus, ctrl | Qt::KeypadModifier, 4},
        {Qt::Key_Minus, ctrl, 3},
        {Qt::Key_Minus, ctrl | Qt::KeypadModifier, 2},
        {Qt::Key_Plus, {}, 2},                     // without Ctrl: the list's key
        {Qt::Key_Plus, ctrl | Qt::AltModifier, 2}, // another shortcut's
        {Qt::Key_0, ctrl, 0},
        {Qt::Key_Minus, ctrl, -1},
        {Qt::Key_0, ctrl | Qt::KeypadModifier, 0},
    };
    QWidget* list = Form->ListBox1->Handle();
    QWidget* tree = Form->DirectoryListBox1->Handle();
    for (QWidget* focus : {list, tree}) {
        focus->setFocus();
        for (const auto& k : keys) {
            QTest::keyClick(focus, k.key, k.mods);
            EXPECT_EQ(Levels(), All(k.level)) << "key " << k.key << " mods " << k.mods;
        }
    }
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_EQ(EngineOf(Form->WebBrowser10).zoomLevel, 0);
}

TEST_F(ZoomKeysTest, CtrlWheelOverAnyPaneZoomsThemAll) {
    EngineOf(Form->WebBrowser5).zoomWheel(+1);
    EXPECT_EQ(Levels(), All(1));
    EngineOf(Form->WebBrowser1).zoomWheel(+1);
    EngineOf(Form->WebBrowser9).zoomWheel(-1);
    EngineOf(Form->WebBrowser9).zoomWheel(-1);
    EXPECT_EQ(Levels(), All(0));
    EXPECT_TRUE(Rec.Requests->empty());
}

TEST_F(ZoomKeysTest, KeysTypedInAPaneStayWithThePane) {
    Dir.Touch("pages/a.htm");
    Enter(Dir.Path() + "/pages");
    Form->ListBox1->SetItemIndex(0);
    Rec.Requests->clear();
    // A page hands the keys it does not use to its control's parent, the pane's frame.
    QWidget* page = Form->WebBrowser2->Handle();
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    ASSERT_TRUE(page->hasFocus());
    for (auto [key, mods] : {std::pair{Qt::Key_Plus, Qt::KeyboardModifiers(Qt::ControlModifier)},
                             std::pair{Qt::Key_Return, Qt::KeyboardModifiers()}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(Form->GroupBox2->Handle(), &press);
    }
    EXPECT_EQ(Levels(), All(0));
    EXPECT_TRUE(Rec.Requests->empty()) << "Enter in a page opens nothing";
}
