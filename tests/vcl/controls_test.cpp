// The controls' behaviour that the programs rely on: key preview, buttons and Enter, group
// box clicks, list selection events and the horizontal extent.
#include "tests/support/recorders.h"
#include "tests/support/settle.h"
#include "tests/support/watchdog.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

using namespace vcl;
using namespace std::chrono_literals;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.SetKeyPreview(true);
        form.OnKeyDown = [this](TObject* s, WORD& key, TShiftState) { keys.push_back({s, key}); };
        button = new TButton(&form);
        button->OnClick = [this](TObject*) { ++clicks; };
        list = new TListBox(&form);
        list->SetBounds(0, 40, 100, 100);
        list->OnClick = [this](TObject*) { ++listClicks; };
        box = new TGroupBox(&form);
        box->SetBounds(120, 0, 100, 100);
        box->OnClick = [this](TObject*) { events.push_back("click"); };
        form.Show();
    }
    testing_support::TRecorders rec;
    TForm form;
    TButton* button;
    TListBox* list;
    TGroupBox* box;
    std::vector<std::pair<TObject*, WORD>> keys;
    std::vector<std::string> events;
    int clicks = 0;
    int listClicks = 0;
};

TEST_F(ControlsTest, TheFormSeesAControlsKeysFirst) {
    for (const char* s : {"a", "b"})
        list->Items->Add(s);
    list->Handle()->setFocus();
    QTest::keyClick(list->Handle(), Qt::Key_Down);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, list);
    EXPECT_EQ(keys[0].second, 40);
    // The list still got the key and moved its selection.
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(listClicks, 1);
}

TEST_F(ControlsTest, EnterOnAFocusedButtonPressesItInsteadOfReachingTheForm) {
    button->Handle()->setFocus();
    QTest::keyClick(button->Handle(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(keys.empty());
    // With a modifier held, Enter is an ordinary key that the form sees once.
    QTest::keyClick(button->Handle(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(
        std::count_if(keys.begin(), keys.end(), [](auto& k) { return k.second == VK_RETURN; }), 1);
}

TEST_F(ControlsTest, GroupBoxDoubleClickIsOneClickThenOneDoubleClick) {
    QWidget* w = box->Handle();
    QTest::mousePress(w, Qt::LeftButton, {}, {5, 5});
    QTest::mouseRelease(w, Qt::LeftButton, {}, {5, 5});
    QTest::mouseDClick(w, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(events, std::vector<std::string>{"click"});
    box->OnDblClick = [this](TObject*) { events.push_back("double"); };
    events.clear();
    QTest::mousePress(w, Qt::LeftButton, {}, {5, 5});
    QTest::mouseRelease(w, Qt::LeftButton, {}, {5, 5});
    QTest::mouseDClick(w, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(events, (std::vector<std::string>{"click", "double"}));
}

TEST_F(ControlsTest, ListEventsComeFromTheUserOnly) {
    list->Items->Add("one");
    list->Items->Add("two");
    list->SetItemIndex(1);
    list->Items->Clear();
    EXPECT_EQ(listClicks, 0);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Items->Add(std::string("\xff raw"));
    EXPECT_EQ(list->Items->Strings(0), std::string("\xff raw"));
}

// Lines added all at once follow the lines already there, in their order, each keeping its
// bytes, and raise no event.
TEST_F(ControlsTest, LinesAddedAllAtOnceKeepTheirOrderAndBytes) {
    list->Items->Add("first");
    const std::vector<std::string> lines = {"a.htm", "\xff\xfe raw.htm", "日本語.htm", "", "z.htm"};
    list->Items->AddStrings(lines);
    list->Items->AddStrings({});
    ASSERT_EQ(list->Items->Count(), 6);
    EXPECT_EQ(list->Items->Strings(0), "first");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->Items->Strings(i + 1), lines[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(listClicks, 0);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ControlsTest, TheHorizontalExtentIsWhatWasSet) {
    list->Items->Add("short");
    list->Perform(LB_SETHORIZONTALEXTENT, 500, 0);
    auto* w = static_cast<QListWidget*>(list->Handle());
    QTest::qWait(10);
    EXPECT_EQ(list->HorizontalExtent(), 500);
    EXPECT_GT(w->horizontalScrollBar()->maximum(), 0);
    list->Perform(LB_SETHORIZONTALEXTENT, 10, 0);
    QTest::qWait(10);
    EXPECT_EQ(w->horizontalScrollBar()->maximum(), 0);
}

// Every extent near the viewport's width, where showing one scroll bar can change the need
// for the other, with and without a vertical scroll bar: the list settles, and its sideways
// range reaches the extent.
TEST_F(ControlsTest, NoExtentKeepsTheListsGeometryChanging) {
    auto* w = static_cast<QListWidget*>(list->Handle());
    const int frame = w->width() - w->viewport()->width();
    for (int rows : {1, 40}) {
        list->Items->Clear();
        for (int i = 0; i < rows; ++i)
            list->Items->Add("line " + std::to_string(i));
        for (int extent = w->width() - frame - 40; extent <= w->width() + 10; ++extent) {
            testing_support::TWatchdog watchdog("a change of the horizontal extent", 10s);
            list->Perform(LB_SETHORIZONTALEXTENT, extent, 0);
            ASSERT_TRUE(testing_support::GeometrySettles(w)) << rows << " rows, extent " << extent;
            EXPECT_GE(w->horizontalScrollBar()->maximum() + w->viewport()->width(), extent);
            EXPECT_EQ(w->horizontalScrollBar()->isVisible(),
                      w->horizontalScrollBar()->maximum() > 0);
        }
    }
}

TEST(WindowFont, TheDesignFamilyFallsBackToAJapaneseFont) {
    TForm form;
    form.SetDesignFont(WindowFontFamily, 15);
    const QString family = QFontInfo(form.Handle()->font()).family();
    if (!QFontDatabase::families().contains("IPAPGothic"))
        GTEST_SKIP() << "IPAPGothic is not installed";
    EXPECT_EQ(family, "IPAPGothic");
    const QFontMetrics metrics(form.Handle()->font());
    EXPECT_TRUE(metrics.inFontUcs4(U'ド'));
}

// A name's underscore and descenders stay inside its own line of a list: the window font's
// substitute stands a pixel taller than the design's line, and a line lower than the font
// cut the bottom of every name off where the next line began.
TEST(WindowFont, AListLineIsAsTallAsTheFont) {
    TForm form;
    form.SetDesignFont(WindowFontFamily, 15);
    auto* list = new TListBox(&form);
    list->SetBounds(0, 0, 200, 100);
    list->SetItemHeight(15);
    for (const char* name : {"Index of _files.htm", "長い名前 gjpy.htm"})
        list->Items->Add(name);
    form.Show();
    auto* view = static_cast<QListWidget*>(list->Handle());
    const QFontMetrics metrics(view->font());
    for (int row = 0; row < view->count(); ++row) {
        const QRect line = view->visualItemRect(view->item(row));
        EXPECT_GE(line.height(), metrics.height()) << "line " << row;
        EXPECT_GE(line.height(), metrics.tightBoundingRect(view->item(row)->text()).height());
    }
}
