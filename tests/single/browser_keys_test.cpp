// kelmora-single's pane with the real engine: while it has the focus it takes a browser's keys
// for back and forward, find, zoom and printing to PDF; keys typed in the file list stay with
// the list.
#include "single/form1.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_folder.h"

#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/renderer_policy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Whether the view's document holds the text now; asks the page and waits for its answer.
bool PageHasText(QWebEngineView* view, const QString& text) {
    int answer = -1;
    view->page()->runJavaScript(
        QStringLiteral("document.body ? document.body.innerText : ''"),
        [&answer, text](const QVariant& v) { answer = v.toString().contains(text) ? 1 : 0; });
    WaitUntil([&] { return answer >= 0; }, 5000);
    return answer == 1;
}

} // namespace

TEST(SingleBrowserKeys, BackForwardFindAndZoomWhileThePaneHasTheFocus) {
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    testing_support::TTempFolder dir;
    dir.Touch("pages/a.htm", "<!DOCTYPE html><html><head><title>a</title></head><body "
                             "style=\"margin:0\"><a href=\"b.html\" style=\"display:block;"
                             "height:100vh\">one lantern, two lanterns</a></body></html>");
    dir.Touch("pages/b.html", "<!DOCTYPE html><html><head><title>b</title></head><body>b"
                              "</body></html>");
    std::filesystem::current_path(dir.Path() + "/pages");
    {
        TForm1 form;
        form.DoCreate();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
        QApplication::setActiveWindow(form.Handle());
        auto* list = static_cast<QListWidget*>(form.FileListBox1->Handle());
        ASSERT_EQ(list->count(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        auto& engine = static_cast<vcl::TQtWebEngine&>(form.WebBrowser1->Engine());
        QWebEngineView* view = engine.View();
        ASSERT_TRUE(WaitUntil([&] { return view->title() == "a" && view->focusProxy(); }));

        // Ctrl+plus in the file list is the list's.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);

        QWidget* page = view->focusProxy();
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        ASSERT_TRUE(WaitUntil([&] { return view->title() == "b"; }));
        page = view->focusProxy();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([&] { return view->title() == "a"; }));
        page = view->focusProxy();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Right, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([&] { return view->title() == "b"; }));
        page = view->focusProxy();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        // The title comes back with the history entry before the page's text is there again;
        // the search below needs the text.
        ASSERT_TRUE(
            WaitUntil([&] { return view->title() == "a" && PageHasText(view, "lantern"); }));

        page = view->focusProxy();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.1);
        QTest::keyClick(page, Qt::Key_0, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);

        vcl::TFindBar* bar = engine.FindBar();
        ASSERT_TRUE(bar);
        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_GE(bar->y(), view->height() / 2) << "the bar lies over the pane's bottom edge";
        QTest::keyClicks(bar->Line(), "lantern");
        EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == "1 / 2"; }))
            << bar->CountText().toStdString();
        QTest::keyClick(bar->Line(), Qt::Key_F3);
        EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == "2 / 2"; }));
        QTest::keyClick(bar->Line(), Qt::Key_Escape);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(form.Caption(), "Kelmora ver.0.04   a.htm");
        EXPECT_TRUE(dialogs->empty());
    }
}

// A renderer that grows while the user browses in the pane keeps its page, and with it the
// history that back and forward go through.
TEST(SingleBrowserKeys, AGrowingRendererKeepsThePanesHistory) {
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    testing_support::TTempFolder dir;
    const std::string first = dir.Touch("a.htm", "<html><head><title>a</title></head></html>");
    const std::string keeps =
        dir.Touch("keeps.htm", "<html><head><title>keeps</title></head><body><script>"
                               "window.kept = new Uint8Array(64 << 20).fill(1);"
                               "</script></body></html>");
    const std::string last = dir.Touch("b.htm", "<html><head><title>b</title></head></html>");
    std::filesystem::current_path(dir.Path());
    TForm1 form;
    form.DoCreate();
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
    auto& engine = static_cast<vcl::TQtWebEngine&>(form.WebBrowser1->Engine());

    form.OpenInBrowser(vcl::WideString(first));
    ASSERT_TRUE(WaitUntil([&] { return engine.View()->title() == "a"; }));
    QWebEnginePage* page = engine.View()->page();
    // The first page's share is taken a moment after it has loaded.
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    form.OpenInBrowser(vcl::WideString(keeps));
    ASSERT_TRUE(WaitUntil([&] { return engine.View()->title() == "keeps"; }));
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    form.OpenInBrowser(vcl::WideString(last));
    ASSERT_TRUE(WaitUntil([&] { return engine.View()->title() == "b"; }));

    EXPECT_EQ(engine.View()->page(), page);
    EXPECT_TRUE(engine.View()->history()->canGoBack());
    EXPECT_TRUE(dialogs->empty());
}

// Ctrl+P in the pane asks for a file name, as a browser window does, and writes the page there.
TEST(SingleBrowserKeys, CtrlPInThePanePrintsItsPageIntoThePdfFileChosen) {
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    auto recorder = std::make_unique<testing_support::TRecordingPresenter>(dialogs);
    testing_support::TRecordingPresenter* presenter = recorder.get();
    kelmora::ScopedOverride<vcl::TDialogPresenter> scope(vcl::DialogPresenter, std::move(recorder));
    testing_support::TTempFolder dir;
    const std::string page = dir.Touch(
        "notes.htm", "<html><head><title>notes / 2</title></head><body>notes</body></html>");
    std::filesystem::current_path(dir.Path());
    TForm1 form;
    form.DoCreate();
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
    QApplication::setActiveWindow(form.Handle());
    auto& engine = static_cast<vcl::TQtWebEngine&>(form.WebBrowser1->Engine());
    form.OpenInBrowser(vcl::WideString(page));
    ASSERT_TRUE(WaitUntil([&] { return engine.View()->title() == "notes / 2"; }));
    auto press = [&] {
        QWidget* input = engine.View()->focusProxy();
        input->setFocus();
        QTest::keyClick(input, Qt::Key_P, Qt::ControlModifier);
    };

    // Cancelled: nothing is written.
    press();
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->back().Caption, "PDFに保存");
    EXPECT_EQ(dialogs->back().Text, "notes _ 2.pdf");

    presenter->SaveAnswer = dir.Path() + "/notes.pdf";
    QSignalSpy printed(engine.View()->page(), &QWebEnginePage::pdfPrintingFinished);
    press();
    ASSERT_TRUE(printed.wait(20000));
    EXPECT_TRUE(printed.first().at(1).toBool());
    QFile pdf(QString::fromStdString(presenter->SaveAnswer));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), "%PDF-");
    EXPECT_EQ(dialogs->size(), 2u) << "no error box";

    // Ctrl+P in the file list is the list's.
    form.FileListBox1->Handle()->setFocus();
    QTest::keyClick(form.FileListBox1->Handle(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs->size(), 2u);
}
