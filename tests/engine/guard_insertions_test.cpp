// The page guard's node insertions and writes do what the engine's own do: the same result or
// the same error for every case of guard_insertions.js, with plain nodes, frames and nodes of
// other windows, and the same length and name.
#include "tests/engine/title_report.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/qtwebengine.h"

#include <QFile>
#include <QJsonObject>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What the engine's own functions give, case by case (checked on a page without the guard).
const std::vector<std::pair<std::string, std::string>> kExpected = {
    {"appendChild returns its node", "true"},
    {"appendChild()", "TypeError"},
    {"appendChild of a string", "TypeError"},
    {"appendChild on no node", "TypeError"},
    {"appendChild of an ancestor", "HierarchyRequestError"},
    {"appendChild of a document", "HierarchyRequestError"},
    {"insertBefore(node)", "TypeError"},
    {"insertBefore(node, undefined) appends", "true"},
    {"insertBefore before a stranger", "NotFoundError"},
    {"insertBefore with three arguments", "true"},
    {"replaceChild returns the old child", "true"},
    {"replaceChild(node)", "TypeError"},
    {"append of strings and nodes", "ab3"},
    {"append()", "0"},
    {"prepend, before, after, replaceWith", "1243"},
    {"replaceWith of a node without a parent", "undefined"},
    {"a frame inserted before a stranger", "NotFoundError frame.htm"},
    {"a frame appended", "true 1 frame.htm"},
    {"a node of another window", "true"},
    {"into another window", "true"},
    {"writes into a document", "<p>a</p><b>b</b>\n1<i>c</i>"},
    {"write()", ""},
    {"write on no document", "TypeError"},
    {"lengths and names",
     "appendChild1appendChild insertBefore2insertBefore replaceChild2replaceChild append0append "
     "prepend0prepend before0before after0after replaceWith0replaceWith "
     "replaceChildren0replaceChildren write0write writeln0writeln"},
};

TEST(GuardInsertions, DoWhatTheEnginesOwnDo) {
    testing_support::TTempFolder folder;
    QFile script(QStringLiteral(":/tests/engine/guard_insertions.js"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const std::string page =
        folder.Touch("insertions/page.htm", "<!DOCTYPE html><html><body><script>" +
                                                script.readAll().toStdString() + "</script>");
    folder.Touch("insertions/frame.htm", "<html><body>frame</body></html>");
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(
        vcl::TNavigation{u"page.htm", QUrl::fromLocalFile(QString::fromStdString(page)), 0});
    const QJsonObject results = testing_support::TitleReport([&] { return pane.View(); },
                                                             QStringLiteral("inserted "), 60000)
                                    .object();
    EXPECT_EQ(results.size(), static_cast<qsizetype>(kExpected.size()));
    for (const auto& [name, expected] : kExpected)
        EXPECT_EQ(results.value(QString::fromStdString(name)).toString().toStdString(), expected)
            << name;
}

} // namespace
