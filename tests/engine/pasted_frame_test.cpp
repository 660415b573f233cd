// A frame the page's editor puts in (the user's paste of markup, also markup the page's own
// copy handler put on the clipboard, the redo that puts a pasted frame back, a drop) is guarded
// before the page can reach its window: no function of the page's inserts it, and the
// page's next task finds it by index.
#include "tests/engine/title_report.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The page reports, each time a frame appears in it, what the frame's window holds: its
// title lists "undefined" for a guarded window, "function" for one that hands out peer
// connections, and then says when frames have gone. Its editable region fills the view and
// has the focus.
const char* const kPage =
    "<!DOCTYPE html><html><head><title>waiting</title><style>body { margin: 0 }"
    " #ed { width: 100vw; height: 100vh }</style></head><body><div id='ed' contenteditable>"
    "text</div><script>"
    "const seen = []; let had = 0;"
    "const look = () => { if (frames.length > had) {"
    "  try { seen.push(typeof frames[frames.length - 1].RTCPeerConnection); }"
    "  catch (e) { seen.push('threw'); }"
    "  document.title = 'seen ' + JSON.stringify(seen); }"
    "  else if (frames.length < had) document.title += ' gone';"
    "  had = frames.length; setTimeout(look, 0); };"
    "document.addEventListener('copy', e => { if (!window.CopyMarkup) return;"
    "  e.clipboardData.setData('text/html', CopyMarkup);"
    "  e.clipboardData.setData('text/plain', 'x'); e.preventDefault(); });"
    "onload = () => { ed.focus(); document.title = 'ready'; look(); };"
    "</script></body></html>";

// The markup the copy handler puts up, written in its script as a page that hides its tags
// writes it.
const char* const kRefused = "\\x3ciframe src='../outside.htm'>\\x3c/iframe>";

struct Paste {
    std::string name;
    std::string copyMarkup;             // what the page's copy handler puts up
    std::function<void(QWidget*)> keys; // what the user presses
    std::string expected;               // the page's title afterwards
};

// Presses a key on the page, and waits until the page's title says `until` (a short while when
// there is nothing to wait for).
void Press(QWidget* page, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier,
           const QString& until = {}) {
    QTest::keyClick(page, key, mods);
    if (until.isEmpty()) {
        QTest::qWait(300);
        return;
    }
    QWebEngineView* view = nullptr;
    for (QWidget* w = page; w && !view; w = w->parentWidget())
        view = qobject_cast<QWebEngineView*>(w);
    EXPECT_TRUE(view && QTest::qWaitFor([&] { return view->title() == until; }, 15000))
        << (view ? view->title().toStdString() : "no view");
}

void PutOnClipboard(const QString& html) {
    auto* data = new QMimeData;
    data->setHtml(html);
    data->setText(QStringLiteral("x"));
    QGuiApplication::clipboard()->setMimeData(data);
}

const std::vector<Paste> kPastes = {
    {"markup with a frame given a refused address", "",
     [](QWidget* page) {
         PutOnClipboard(QStringLiteral("<iframe src='../outside.htm'></iframe>"));
         Press(page, Qt::Key_V);
     },
     "seen [\"undefined\"]"},
    {"markup with a frame without an address", "",
     [](QWidget* page) {
         PutOnClipboard(QStringLiteral("<p>a<iframe></iframe>b</p>"));
         Press(page, Qt::Key_V);
     },
     "seen [\"undefined\"]"},
    {"what the page's copy handler put up", kRefused,
     [](QWidget* page) {
         Press(page, Qt::Key_A);
         Press(page, Qt::Key_C);
         Press(page, Qt::Key_V);
     },
     "seen [\"undefined\"]"},
    {"a pasted frame undone and done again", kRefused,
     [](QWidget* page) {
         Press(page, Qt::Key_A);
         Press(page, Qt::Key_C);
         Press(page, Qt::Key_V, Qt::ControlModifier, QStringLiteral("seen [\"undefined\"]"));
         Press(page, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("seen [\"undefined\"] gone"));
         Press(page, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
     },
     "seen [\"undefined\",\"undefined\"]"},
};

class PastedFrameTest : public ::testing::Test {
protected:
    // The page, with what its copy handler puts up (nothing when empty).
    QUrl Write(const std::string& copyMarkup) {
        std::string page = kPage;
        if (!copyMarkup.empty())
            page.insert(page.find("<script>") + 8, "window.CopyMarkup = \"" + copyMarkup + "\";");
        folder_.Touch("outside.htm", "<p>outside</p>");
        return QUrl::fromLocalFile(QString::fromStdString(folder_.Touch("pages/page.htm", page)));
    }

    // Presses the user's keys once the page is ready, and gives its title afterwards.
    static std::string PasteInto(QWebEngineView* view, const std::function<void(QWidget*)>& keys) {
        QWidget* page = testing_support::ReadyPage(view);
        if (!page)
            return "no page";
        page->setFocus();
        keys(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->title().startsWith(u"seen "); }, 15000));
        QTest::qWait(1000);
        return view->title().toStdString();
    }

    testing_support::TTempFolder folder_;
};

TEST_F(PastedFrameTest, APaneGuardsEveryFrameTheEditorPutsIn) {
    for (const Paste& paste : kPastes) {
        vcl::TQtWebEngine pane;
        pane.Window()->resize(400, 300);
        pane.Window()->show();
        QApplication::setActiveWindow(pane.Window());
        pane.Navigate(vcl::TNavigation{u"page.htm", Write(paste.copyMarkup), 0});
        EXPECT_EQ(PasteInto(pane.View(), paste.keys), paste.expected) << paste.name;
    }
}

TEST_F(PastedFrameTest, ABrowserWindowGuardsEveryFrameTheEditorPutsIn) {
    for (const Paste& paste : kPastes) {
        QPointer<vcl::TBrowserWindow> window = vcl::OpenBrowserWindow(Write(paste.copyMarkup));
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window);
        EXPECT_EQ(PasteInto(window->View(), paste.keys), paste.expected) << paste.name;
        window->close();
        QTest::qWait(100);
    }
}

// A drop of markup onto the editable region, as a drag from another program ends.
TEST_F(PastedFrameTest, ABrowserWindowGuardsAFrameDroppedIn) {
    QPointer<vcl::TBrowserWindow> window = vcl::OpenBrowserWindow(Write(""));
    ASSERT_TRUE(window);
    QApplication::setActiveWindow(window);
    const auto drop = [&](QWidget*) {
        QMimeData data;
        data.setHtml(QStringLiteral("<iframe src='../outside.htm'></iframe>"));
        const QPoint at(40, 40);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window->View(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window->View(), &move);
        QTest::qWait(300);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window->View(), &dropped);
    };
    EXPECT_EQ(PasteInto(window->View(), drop), "seen [\"undefined\"]");
}

} // namespace
