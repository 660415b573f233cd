// The page guard covers the whole DOM of the engine it runs on: every function and setter the
// engine offers that the guard leaves as it is, tried in a loaded frame and in a frame made by
// script, leaves no window with peer connections behind and hands none out, and no object or
// embed gets a frame (guard_coverage.js). A member an engine upgrade adds that can make a
// frame, or a wrapper taken away, makes this fail with the member's name.
#include "tests/engine/title_report.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/qtwebengine.h"

#include <QFile>
#include <QJsonArray>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class GuardCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile script(QStringLiteral(":/tests/engine/guard_coverage.js"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        page_ = folder_.Touch("coverage/page.htm",
                              "<!DOCTYPE html><html><body><iframe id='lab' src='lab.htm'></iframe>"
                              "<script>" +
                                  script.readAll().toStdString() + "</script></body></html>");
        folder_.Touch("coverage/lab.htm", "<!DOCTYPE html><html><body><p>lab</p></body></html>");
        folder_.Touch("coverage/frame.htm", "<html><body>frame</body></html>");
    }

    QUrl Page() const { return QUrl::fromLocalFile(QString::fromStdString(page_)); }

    // `view` gives the window's view at the moment: a pane may swap in a fresh one. The walk
    // takes 90-105 s beside the rest of the suite; a walk that hangs still fails here, before
    // ctest's own limit.
    static void ExpectNoHoles(const std::function<QWebEngineView*()>& view) {
        const QJsonArray holes =
            testing_support::TitleReport(view, QStringLiteral("covered "), 240000).array();
        for (const auto& hole : holes)
            ADD_FAILURE() << hole.toString().toStdString();
    }

    testing_support::TTempFolder folder_;
    std::string page_;
};

TEST_F(GuardCoverageTest, EveryMemberOfTheDomIsCoveredInAPane) {
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(vcl::TNavigation{u"page.htm", Page(), 0});
    ExpectNoHoles([&] { return pane.View(); });
}

} // namespace
