// Long page names in the entry list: at either resolution, with or without a vertical
// scroll bar, the list settles after a change of folder, scrolls sideways exactly far enough
// to show its widest line whole, and the window goes on answering.
#include "tests/grid/grid_fixture.h"

#include "tests/support/settle.h"
#include "tests/support/watchdog.h"

#include <QListWidget>
#include <QScrollBar>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A name of exactly `length` characters ending in ".htm", made of ordinary words.
std::string titleOfLength(size_t length) {
    const std::string words = "The quick brown fox jumps over the lazy dog ";
    std::string name;
    while (name.size() + 4 < length)
        name += words[name.size() % words.size()];
    return name + ".htm";
}

struct LongNameCase {
    int dpi;
    std::vector<std::string> names;
    int extraPages; // short names that give the list a vertical scroll bar
};

std::string describe(const testing::TestParamInfo<LongNameCase>& info) {
    std::string longest;
    for (const std::string& n : info.param.names)
        if (n.size() > longest.size())
            longest = n;
    return std::to_string(info.index) + "_" + std::to_string(info.param.dpi) + "dpi_" +
           std::to_string(longest.size()) + "chars_" + std::to_string(info.param.extraPages) +
           "more";
}

class LongNames : public GridTest, public testing::WithParamInterface<LongNameCase> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        Form.reset();
        vcl::Screen->SetPixelsPerInch(GetParam().dpi);
        Form = std::make_unique<TForm1>();
        Form->DoCreate();
        Form->Show();
    }
};

} // namespace

TEST_P(LongNames, TheListSettlesAndScrollsToShowTheWidestLine) {
    const LongNameCase& c = GetParam();
    Dir.Touch("pages/index.htm");
    for (const std::string& name : c.names)
        Dir.Touch("pages/" + name);
    for (int i = 0; i < c.extraPages; ++i)
        Dir.Touch("pages/p" + std::to_string(i) + ".htm");
    auto* list = static_cast<QListWidget*>(Form->ListBox1->Handle());

    testing_support::TWatchdog watchdog("the change of folder", 20s);
    Enter(Dir.Path() + "/pages");
    ASSERT_TRUE(testing_support::GeometrySettles(list)) << "the list's geometry keeps changing";

    int widest = 0;
    for (int i = 0; i < Form->ListBox1->Items->Count(); ++i)
        widest =
            std::max(widest, Form->ListBox1->Canvas->TextWidth(Form->ListBox1->Items->Strings(i)));
    EXPECT_EQ(Form->ListBox1->HorizontalExtent(), widest);
    QScrollBar* bar = list->horizontalScrollBar();
    const int shown = list->viewport()->width();
    if (widest <= shown) {
        EXPECT_EQ(bar->maximum(), 0);
    } else {
        EXPECT_GE(bar->maximum() + shown, widest);
        EXPECT_TRUE(bar->isVisible());
    }

    // Scrolled to its end, the widest line is drawn whole: its item is as wide as the view's
    // own delegate asks for to show the text, and ends inside the viewport.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(testing_support::GeometrySettles(list));
    for (int i = 0; i < list->count(); ++i) {
        if (Form->ListBox1->Canvas->TextWidth(Form->ListBox1->Items->Strings(i)) != widest)
            continue;
        const QModelIndex index = list->model()->index(i, 0);
        const QRect item = list->visualRect(index);
        EXPECT_GE(item.width(), list->sizeHintForIndex(index).width());
        EXPECT_LE(item.right(), shown);
    }

    // The window still answers: page 1 went to the panes and "End" ends the program.
    EXPECT_FALSE(Rec.RequestsTo(Form->WebBrowser1).empty());
    Form->Button1->Click();
    EXPECT_EQ(*Rec.Halts, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LongNames,
                         testing::ValuesIn(std::vector<LongNameCase>{
                             {96, {"The quick brown fox jumps over the lazy dog.htm"}, 0},
                             {120, {"The quick brown fox jumps over the lazy dog.htm"}, 0},
                             {96, {"How to cook perfect rice every time.html"}, 0},
                             {120, {"How to cook perfect rice every time.html"}, 0},
                             {96, {titleOfLength(33)}, 0},
                             {120, {titleOfLength(33)}, 0},
                             {96, {titleOfLength(40)}, 0},
                             {120, {titleOfLength(40)}, 0},
                             {96, {titleOfLength(100)}, 0},
                             {120, {titleOfLength(100)}, 0},
                             {96, {titleOfLength(255)}, 0},
                             {120, {titleOfLength(255)}, 0},
                             {96, {titleOfLength(40), titleOfLength(255)}, 40},
                             {120, {titleOfLength(40), titleOfLength(255)}, 40},
                         }),
                         describe);
