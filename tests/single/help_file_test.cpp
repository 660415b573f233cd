// Help files in kelmora-single: a click on a listed .chm shows its start page in the pane,
// through the browser layer's help-file scheme.
#include "chm/help_pages.h"
#include "single/form1.h"
#include "tests/chm/help_project.h"
#include "tests/support/recorders.h"
#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/system_browser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

bool ShowsColour(QWidget* view, const QColor& colour, QPoint at, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QImage image = view->grab().toImage();
        if (!image.isNull() && image.rect().contains(at)) {
            const QColor c = image.pixelColor(at);
            if (std::abs(c.red() - colour.red()) <= 8 &&
                std::abs(c.green() - colour.green()) <= 8 &&
                std::abs(c.blue() - colour.blue()) <= 8)
                return true;
        }
        QTest::qWait(100);
    }
    return false;
}

QVariant RunScript(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << script.toStdString();
    return result;
}

} // namespace

// A topic's link to the web shows our page with the address; only the user's click on its
// button hands the address to the system's browser, not the topic's script.
TEST(SingleHelpFile, ALinkToTheWebShowsOurPageWhoseButtonOpensTheSystemsBrowser) {
    const auto& help = kelmora::chm::test::CompiledFixture();
    ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    auto opened = std::make_shared<std::vector<QUrl>>();
    kelmora::ScopedOverride<vcl::TSystemBrowser> systemBrowser(
        vcl::SystemBrowser, std::make_unique<testing_support::TRecordingSystemBrowser>(opened));
    std::filesystem::current_path(help.folder.toStdString());
    {
        TForm1 form;
        form.DoCreate();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
        form.OpenInBrowser(vcl::WideString(help.bookFile.toStdString()));
        QWebEngineView* view = static_cast<vcl::TQtWebEngine&>(form.WebBrowser1->Engine()).View();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == u"はじめに"; }, 20000));
        RunScript(view, QStringLiteral("topic.src = topic.src.replace('intro.htm', 'links.htm')"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == u"リンク"; }, 20000));
        RunScript(view, QStringLiteral("topic.contentDocument.getElementById('web').click()"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->title() == u"インターネット上のページ"; }, 20000));
        EXPECT_EQ(RunScript(view, QStringLiteral("topic.contentDocument.getElementById('address')"
                                                 ".textContent"))
                      .toString(),
                  u"https://example.invalid/guide?page=2");
        const QVariantList box =
            RunScript(view,
                      QStringLiteral("(() => { const b = topic.contentDocument"
                                     ".getElementById('open'); const r = "
                                     "b.getBoundingClientRect(); return [b.textContent, r.x + "
                                     "r.width / 2, r.y + r.height / 2]; })()"))
                .toList();
        ASSERT_EQ(box.size(), 3);
        EXPECT_EQ(box[0].toString(), u"システムのブラウザで開く");

        // The page's own script pressing the button opens nothing.
        RunScript(view, QStringLiteral("topic.contentDocument.getElementById('open').click()"));
        QTest::qWait(200);
        EXPECT_TRUE(opened->empty());

        const QPoint at(kelmora::chm::kPanelWidth + 1 + box[1].toInt(), box[2].toInt());
        QWidget* input = view->focusProxy();
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened->empty(); }, 10000));
        EXPECT_EQ(*opened, std::vector<QUrl>{QUrl("https://example.invalid/guide?page=2")});
        // The page stays.
        EXPECT_EQ(view->title(), u"インターネット上のページ");
        EXPECT_TRUE(dialogs->empty());
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

// Ctrl+F in the pane's help viewer counts the topic's matches, not those of the side panel,
// whose contents show "Café & more" beside the topic about a café.
TEST(SingleHelpFile, TheFindBarInTheHelpViewerCountsTheTopicOnly) {
    const auto& help = kelmora::chm::test::CompiledFixture();
    ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    std::filesystem::current_path(help.folder.toStdString());
    {
        TForm1 form;
        form.DoCreate();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
        QApplication::setActiveWindow(form.Handle());
        form.OpenInBrowser(vcl::WideString(help.bookFile.toStdString()));
        auto& engine = static_cast<vcl::TQtWebEngine&>(form.WebBrowser1->Engine());
        QWebEngineView* view = engine.View();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == u"はじめに"; }, 20000));
        RunScript(view,
                  QStringLiteral("topic.src = topic.src.replace('intro.htm', 'english.htm')"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == u"Café apples"; }, 20000));
        QWidget* input = view->focusProxy();
        input->setFocus();
        QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier);
        vcl::TFindBar* bar = engine.FindBar();
        ASSERT_TRUE(bar && bar->isVisible());
        QTest::keyClicks(bar->Line(), "caf");
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->CountText() == u"1 / 1"; }, 10000))
            << bar->CountText().toStdString();
        QTest::keyClicks(bar->Line(), "x");
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->CountText() == u"一致なし"; }, 10000))
            << bar->CountText().toStdString();
        QTest::keyClick(bar->Line(), Qt::Key_Escape);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(RunScript(view, QStringLiteral("topic.contentDocument.querySelectorAll('mark')"
                                                 ".length"))
                      .toInt(),
                  0);
        EXPECT_TRUE(dialogs->empty());
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

TEST(SingleHelpFile, AClickedHelpFileShowsItsStartPage) {
    const auto& help = kelmora::chm::test::CompiledFixture();
    ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    std::filesystem::current_path(help.folder.toStdString());
    {
        TForm1 form;
        form.DoCreate();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
        auto* list = static_cast<QListWidget*>(form.FileListBox1->Handle());
        QList<QListWidgetItem*> found = list->findItems("help.chm", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.front()).center());
        EXPECT_EQ(form.Caption(), "Kelmora ver.0.04   help.chm");
        QWidget* pane = form.WebBrowser1->Handle();
        // The start topic shows right of the help viewer's panel: its stylesheet paints the
        // topic part, and its image is a block at the part's top left.
        const int left = kelmora::chm::kPanelWidth + 1;
        EXPECT_TRUE(
            ShowsColour(pane, kelmora::chm::test::kBackground, QPoint(left + 300, 300), 20000));
        EXPECT_TRUE(ShowsColour(pane, kelmora::chm::test::kBlock, QPoint(left + 30, 30), 5000));
        EXPECT_TRUE(dialogs->empty());
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

// A help file whose name is not UTF-8 opens like any other: its address carries the name's
// bytes.
TEST(SingleHelpFile, AHelpFileWhoseNameIsNotUtf8Opens) {
    const auto& help = kelmora::chm::test::CompiledFixture();
    ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelmora-i13-" + std::to_string(getpid()));
    const std::string name = "hilfe-\xff\xfe.chm";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(help.helpFile.toStdString(), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    std::filesystem::current_path(folder);
    {
        TForm1 form;
        form.DoCreate();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
        ASSERT_EQ(form.FileListBox1->Count(), 1);
        form.FileListBox1->SetItemIndex(0);
        form.FileListBox1Click(nullptr);
        EXPECT_EQ(form.SelectedFile, (folder / name).string());
        QWidget* pane = form.WebBrowser1->Handle();
        EXPECT_TRUE(ShowsColour(pane, kelmora::chm::test::kBackground, QPoint(300, 300), 20000));
        EXPECT_TRUE(dialogs->empty());
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
}
