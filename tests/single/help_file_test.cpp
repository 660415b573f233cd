// Help files in kelmora-single: a click on a listed .chm shows its start page in the pane,
// through the browser layer's help-file scheme.
#include "chm/help_links.h"
#include "chm/help_pages.h"
#include "single/form1.h"
#include "tests/chm/help_project.h"
#include "tests/support/recorders.h"
#include "vcl/browser/browser_profile.h"
#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/system_browser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Where the button of our page about a link to `web` lies in a frame of `size`, and what the
// page shows: the page, loaded alone in a view of that size, tells.
struct WebLinkPageLayout {
    QString address;
    QString button;
    QPoint centre;
};

WebLinkPageLayout MeasureWebLinkPage(const QString& helpFile, const QUrl& web, QSize size) {
    QWebEngineView view;
    view.setPage(new QWebEnginePage(vcl::BrowserProfile(), &view));
    view.resize(size);
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(kelmora::chm::WebLinkPageUrl(QFile::encodeName(helpFile), web));
    EXPECT_TRUE(loaded.wait(20000));
    const QVariantList found =
        RunScript(&view, QStringLiteral("(() => { const b = document.getElementById('open');"
                                        " const r = b.getBoundingClientRect(); return ["
                                        " document.getElementById('address').textContent,"
                                        " b.textContent, r.x + r.width / 2, r.y + r.height / 2];"
                                        " })()"))
            .toList();
    EXPECT_EQ(found.size(), 4);
    if (found.size() != 4)
        return {};
    return {found[0].toString(), found[1].toString(), QPoint(found[2].toInt(), found[3].toInt())};
}

// Clicks as the user at `at` of the view until something was opened, a few times, since our
// page takes its clicks only once it has been in full view for a moment.
void ClickUntilOpened(QWebEngineView* view, QPoint at, const std::vector<QUrl>& opened) {
    QWidget* input = view->focusProxy();
    for (int i = 0; i < 6 && opened.empty(); ++i) {
        QTest::qWait(700);
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);
        static_cast<void>(QTest::qWaitFor([&] { return !opened.empty(); }, 1000));
    }
}

// The help file tests' common start: the compiled help files, the dialogs recorded, and the
// program's window shown in a folder, which stays the current one until the test ends.
class SingleHelpFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Help.error.isEmpty()) << Help.error.toStdString(); }
    void TearDown() override {
        Form.reset();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
    }

    void ShowForm(const std::filesystem::path& folder) {
        std::filesystem::current_path(folder);
        Form = std::make_unique<TForm1>();
        Form->DoCreate();
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Handle()));
    }

    const kelmora::chm::test::CompiledHelp& Help = kelmora::chm::test::CompiledFixture();
    std::shared_ptr<std::vector<testing_support::TShownDialog>> Dialogs =
        std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> Presenter{
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(Dialogs)};
    std::unique_ptr<TForm1> Form;
};

// A topic's link to the web shows our page with the address; only the user's click on its
// button hands the address to the system's browser. A topic cannot read our page, load its
// button's address, nor take a click meant for itself with our page hidden under the pointer.
TEST_F(SingleHelpFile, ALinkToTheWebShowsOurPageWhoseButtonOpensTheSystemsBrowser) {
    auto opened = std::make_shared<std::vector<QUrl>>();
    kelmora::ScopedOverride<vcl::TSystemBrowser> systemBrowser(
        vcl::SystemBrowser, std::make_unique<testing_support::TRecordingSystemBrowser>(opened));
    ASSERT_NO_FATAL_FAILURE(ShowForm(Help.folder.toStdString()));
    Form->OpenInBrowser(vcl::WideString(Help.bookFile.toStdString()));
    QWebEngineView* view = static_cast<vcl::TQtWebEngine&>(Form->WebBrowser1->Engine()).View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == u"はじめに"; }, 20000));
    auto showLinks = [&] {
        RunScript(view, QStringLiteral("topic.src = topic.src.replace(/book\\/[a-z]+\\.htm/,"
                                       " 'book/links.htm')"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return RunScript(view, QStringLiteral("(() => { const d = "
                                                      "topic.contentDocument; return !!d && "
                                                      "d.readyState === 'complete' && "
                                                      "!!d.getElementById('web'); })()"))
                    .toBool();
            },
            20000));
    };
    showLinks();
    const QVariantList size =
        RunScript(view, QStringLiteral("[topic.clientWidth, topic.clientHeight]")).toList();
    ASSERT_EQ(size.size(), 2);
    const QUrl web("https://example.invalid/guide?page=2");
    const WebLinkPageLayout page =
        MeasureWebLinkPage(Help.bookFile, web, QSize(size[0].toInt(), size[1].toInt()));
    EXPECT_EQ(page.address, web.toDisplayString());
    EXPECT_EQ(page.button, u"システムのブラウザで開く");
    const QPoint at(kelmora::chm::kPanelWidth + 1 + page.centre.x(), page.centre.y());

    // A hostile topic, after a real click inside it, loads the address our button used to
    // load and a made-up address of our page's scheme; then it frames our page, tries to
    // read it, and lays it unseen over itself where the user will click.
    RunScript(view, QStringLiteral(R"((() => {
        const d = topic.contentDocument;
        d.body.innerHTML = '<p style="font-size:40px; margin:0">click me</p>';
        d.addEventListener('click', () => {
          const old = d.createElement('iframe');
          old.src = location.href.replace(/\?.*$/, '') + '?open-outside=' +
              encodeURIComponent('http://127.0.0.1:9/x?secret=2');
          d.body.appendChild(old);
          const made = d.createElement('iframe');
          made.src = 'chm-web://0123456789abcdef0123456789abcdef/open?key=0';
          d.body.appendChild(made);
        }, { once: true });
      })())"));
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {},
                      QPoint(kelmora::chm::kPanelWidth + 20, 20));
    QTest::qWait(1500);
    EXPECT_TRUE(opened->empty());
    const QUrl secret("http://127.0.0.1:9/x?secret=1");
    const QString evil = QString::fromUtf8(
        kelmora::chm::WebLinkPageUrl(QFile::encodeName(Help.bookFile), secret).toEncoded());
    const QPoint hidden =
        QPoint(kelmora::chm::kPanelWidth + 1, 0) +
        MeasureWebLinkPage(Help.bookFile, secret, QSize(size[0].toInt(), size[1].toInt())).centre;
    RunScript(view, QStringLiteral(R"((() => {
        const d = topic.contentDocument;
        const ours = d.createElement('iframe');
        ours.id = 'ours';
        ours.src = '%1';
        ours.style = 'position:fixed; left:0; top:0; border:0; width:100%; height:100%;' +
            ' opacity:0';
        d.body.appendChild(ours);
      })())")
                        .arg(evil));
    QTest::qWait(1500);
    EXPECT_EQ(RunScript(view, QStringLiteral("topic.contentDocument.getElementById('ours')"
                                             ".contentDocument === null"))
                  .toBool(),
              true)
        << "the topic reads our page";
    ClickUntilOpened(view, hidden, *opened);
    EXPECT_TRUE(opened->empty()) << opened->front().toString().toStdString();
    QTest::qWait(500);
    EXPECT_TRUE(opened->empty());

    // The user follows the link and presses our page's button.
    showLinks();
    RunScript(view, QStringLiteral("topic.contentDocument.getElementById('web').click()"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->title() == u"インターネット上のページ"; }, 20000));
    EXPECT_TRUE(RunScript(view, QStringLiteral("topic.contentDocument === null")).toBool());
    ClickUntilOpened(view, at, *opened);
    EXPECT_EQ(*opened, std::vector<QUrl>{web});
    EXPECT_TRUE(Dialogs->empty());
}

// Ctrl+F in the pane's help viewer counts the topic's matches, not those of the side panel,
// whose contents show "Café & more" beside the topic about a café.
TEST_F(SingleHelpFile, TheFindBarInTheHelpViewerCountsTheTopicOnly) {
    ASSERT_NO_FATAL_FAILURE(ShowForm(Help.folder.toStdString()));
    QApplication::setActiveWindow(Form->Handle());
    Form->OpenInBrowser(vcl::WideString(Help.bookFile.toStdString()));
    auto& engine = static_cast<vcl::TQtWebEngine&>(Form->WebBrowser1->Engine());
    QWebEngineView* view = engine.View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == u"はじめに"; }, 20000));
    RunScript(view, QStringLiteral("topic.src = topic.src.replace('intro.htm', 'english.htm')"));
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
    EXPECT_TRUE(Dialogs->empty());
}

TEST_F(SingleHelpFile, AClickedHelpFileShowsItsStartPage) {
    ASSERT_NO_FATAL_FAILURE(ShowForm(Help.folder.toStdString()));
    auto* list = static_cast<QListWidget*>(Form->FileListBox1->Handle());
    QList<QListWidgetItem*> found = list->findItems("help.chm", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.front()).center());
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.04   help.chm");
    QWidget* pane = Form->WebBrowser1->Handle();
    // The start topic shows right of the help viewer's panel: its stylesheet paints the
    // topic part, and its image is a block at the part's top left.
    const int left = kelmora::chm::kPanelWidth + 1;
    EXPECT_TRUE(ShowsColour(pane, kelmora::chm::test::kBackground, QPoint(left + 300, 300), 20000));
    EXPECT_TRUE(ShowsColour(pane, kelmora::chm::test::kBlock, QPoint(left + 30, 30), 5000));
    EXPECT_TRUE(Dialogs->empty());
}

// A help file whose name is not UTF-8 opens like any other: its address carries the name's
// bytes.
TEST_F(SingleHelpFile, AHelpFileWhoseNameIsNotUtf8Opens) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelmora-i13-" + std::to_string(getpid()));
    const std::string name = "hilfe-\xff\xfe.chm";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Help.helpFile.toStdString(), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(ShowForm(folder));
    ASSERT_EQ(Form->FileListBox1->Count(), 1);
    Form->FileListBox1->SetItemIndex(0);
    Form->FileListBox1Click(nullptr);
    EXPECT_EQ(Form->SelectedFile, (folder / name).string());
    QWidget* pane = Form->WebBrowser1->Handle();
    EXPECT_TRUE(ShowsColour(pane, kelmora::chm::test::kBackground, QPoint(300, 300), 20000));
    EXPECT_TRUE(Dialogs->empty());
    Form.reset();
    std::filesystem::remove_all(folder);
}
