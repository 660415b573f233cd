// A page's console messages are dropped in the page: nothing of a flood reaches the program.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/qtwebengine.h"

#include <QWebEnginePage>

namespace {

class CountingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    int messages = 0;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {
        ++messages;
    }
};

} // namespace

TEST_F(EngineTest, ConsoleMessagesNeverLeaveThePage) {
    const std::string page = Dir.Touch(
        "console/flood.htm",
        "<html><body><iframe src=\"inner.htm\"></iframe><script>"
        "for (let i = 0; i < 2000; ++i) { console.log(i); console.error(i); console.warn(i); }"
        "try { delete console.log; console.log('again'); } catch (e) {}"
        "onload = () => document.title = 'done';"
        "</script></body></html>");
    Dir.Touch("console/inner.htm",
              "<script>for (let i = 0; i < 100; ++i) console.log(i);</script>");
    CountingPage counting(vcl::BrowserProfile());
    counting.load(QUrl::fromLocalFile(QString::fromStdString(page)));
    ASSERT_TRUE(WaitUntil([&] { return counting.title() == "done"; }));
    EXPECT_EQ(counting.messages, 0);
}
