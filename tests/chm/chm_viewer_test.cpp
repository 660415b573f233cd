// The viewer a help file's address opens: the side panel with its contents, index and search
// beside the topic, in a real view. The panel is a frame of its own origin, out of reach of the
// page's scripts, so a test reads its layout from the panel shown alone at the same size and
// then clicks and types into the viewer as a user does.
#include "tests/chm/help_browser.h"

#include "chm/topic_find.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRectF>
#include <QWebEngineFindTextResult>

namespace kelmora::chm {
namespace {

// Shared by the panel shown alone and the viewer, so that places measured in the first hold in the
// second.
constexpr int kViewHeight = 500;
// The background of the row for the shown topic; other rows are white. SameColour allows a
// difference of 3 in each channel.
const QColor kHighlight(0x38, 0x75, 0xd7);
const QColor kWhite(0xff, 0xff, 0xff);

// Rows and Place query the page's top document, so they work on a panel loaded alone and not on
// the panel inside the viewer. A test therefore measures the places it needs first and calls
// LoadViewer afterwards. The panel lies at the view's left edge in both cases, so a measured
// rectangle can be clicked without any conversion.
class HelpViewerTest : public HelpBrowserTest {
protected:
    // The default query asks for the panel as it first opens; "panel=search&q=apple" asks for it
    // with the hits for that word. Decoded mode lets callers append a Japanese word as it is.
    static QUrl PanelAddress(const QString& file, const QString& query = QStringLiteral("panel")) {
        QUrl url = UrlForFile(file);
        url.setQuery(query, QUrl::DecodedMode);
        return url;
    }

    // Shows the panel of `file` alone, at the size it has in the viewer.
    void LoadPanel(const QUrl& panel) {
        // The width must be the viewer's too: RowHighlighted samples near a row's right end, and a
        // different width would move it.
        view_->resize(kPanelWidth, kViewHeight);
        ASSERT_EQ(Load(panel), true);
    }
    void LoadViewer(const QString& file, const QString& title) {
        view_->resize(800, kViewHeight);
        ASSERT_EQ(Load(UrlForFile(file)), true);
        // The viewer's title is that of the topic it shows, so waiting for it covers the topic's
        // own load and not just that of the page around it.
        ASSERT_TRUE(WaitForTitle(title)) << Page()->title().toStdString();
    }

    // The labels of the rows the panel shows, in order.
    QStringList Rows() {
        // An element that is not displayed has no offsetParent, which drops the rows inside closed
        // folders. The active section limits the result to the tab in front.
        return RunJavaScript(
                   QStringLiteral("[...document.querySelectorAll('section.active .row')]"
                                  ".filter(row => row.offsetParent).map(row => row.textContent)"))
            .toStringList();
    }
    // Where the panel shows `selector` (matching `label` when given).
    QRectF Place(const QString& selector, const QString& label = {}) {
        // An empty label becomes "" in the script, which counts as false there, so the first
        // visible match is taken whatever its text. Both values are filled in by one arg() call,
        // so a "%2" inside the selector would not be replaced in turn.
        const QString script =
            QStringLiteral("(() => { const found = [...document.querySelectorAll(%1)]"
                           ".filter(e => e.offsetParent && (!%2 || e.textContent === %2));"
                           "if (!found.length) return null;"
                           "const b = found[0].getBoundingClientRect();"
                           "return [b.x, b.y, b.width, b.height]; })()")
                .arg(Quoted(selector), Quoted(label));
        // When nothing matches, the script returns null and the list is empty. That fails the test
        // without stopping it, and the caller goes on with an empty rectangle at the origin.
        const QVariantList box = RunJavaScript(script).toList();
        EXPECT_EQ(box.size(), 4) << selector.toStdString() << " " << label.toStdString();
        return box.size() == 4 ? QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(),
                                        box[3].toDouble())
                               : QRectF();
    }
    QRectF RowPlace(const QString& label) {
        return Place(QStringLiteral("section.active .row"), label);
    }

    void Click(const QPointF& at) {
        // The view hands its input to a child widget, its focus proxy; mouse and key events have
        // to be sent there to reach the page.
        QWidget* input = view_->focusProxy();
        QTest::mouseMove(input, at.toPoint());
        QTest::mouseClick(input, Qt::LeftButton, {}, at.toPoint());
    }
    // Keys go to whatever has the focus in the page, so a test clicks the box before typing into
    // it.
    void Type(const QString& text) { QTest::keyClicks(view_->focusProxy(), text); }

    // Whether the row at `row` (a place in the panel) is drawn highlighted, near its right end
    // where no text is.
    bool RowHighlighted(const QRectF& row, bool highlighted) {
        // For a row from x = 0 to x = 240 this looks at x = 236. Both colours are polled for,
        // since the panel may repaint some time after the topic has changed; a false result comes
        // after the full timeout.
        return WaitForColour(QPoint(int(row.right()) - 4, int(row.center().y())),
                             highlighted ? kHighlight : kWhite);
    }

    // The viewer of the fixture's book showing its page of links, opened at that topic.
    void ShowLinksPage() {
        QUrl url = TopicAddress(CompiledFixture().bookFile, QStringLiteral("/book/links.htm"));
        // Without this query the address would load the topic alone, with no panel and no frame
        // named topic for the scripts to use.
        url.setQuery(QStringLiteral("viewer"));
        view_->resize(800, kViewHeight);
        ASSERT_EQ(Load(url), true);
        ASSERT_TRUE(WaitForTitle(QStringLiteral("リンク"))) << Page()->title().toStdString();
    }

    // Pixels stand in for the panel's contents inside the viewer, where its document cannot be
    // read.
    QImage Grab(const QRect& area) { return view_->grab(area).toImage(); }

    // Makes a JavaScript string literal by way of JSON, which escapes quotes and backslashes. The
    // text is put in an array and the brackets are cut off again: a"b gives ["a\"b"] and then
    // "a\"b".
    static QString Quoted(const QString& text) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }
};

TEST_F(HelpViewerTest, ContentsAreTheNestedTreeWithFoldersThatOpenAndClose) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile));
    const QStringList closed{QStringLiteral("はじめに"), QStringLiteral("操作"),
                             QStringLiteral("リンク"), QStringLiteral("Café & more")};
    EXPECT_EQ(Rows(), closed);
    const QRectF folder = RowPlace(QStringLiteral("操作"));
    // Eight pixels from the row's left end is where the folder's own marker is hit, rather than
    // its label. The four rows become six: the folder's two children appear, and the one that is a
    // folder itself stays closed.
    Click(QPointF(folder.left() + 8, folder.center().y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 6; }, kTimeoutMs));
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("はじめに"), QStringLiteral("操作"),
                                   QStringLiteral("ファイルを開く"), QStringLiteral("詳細"),
                                   QStringLiteral("リンク"), QStringLiteral("Café & more")}));
    // The children were added below the folder's row, so the place measured before the first click
    // still holds.
    Click(QPointF(folder.left() + 8, folder.center().y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() == closed; }, kTimeoutMs));
}

TEST_F(HelpViewerTest, AFileWithoutContentsListsItsTopicsByTitle) {
    LoadPanel(PanelAddress(CompiledFixture().noContentsFile));
    // The titles come in alphabetical order, with "Über page" last.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("First by name"), QStringLiteral("Second"),
                                   QStringLiteral("Start"), QStringLiteral("Über page")}));
}

TEST_F(HelpViewerTest, AContentsClickShowsItsTopicHighlighted) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile));
    const QRectF start = RowPlace(QStringLiteral("はじめに"));
    const QRectF links = RowPlace(QStringLiteral("リンク"));
    LoadViewer(CompiledFixture().bookFile, QStringLiteral("はじめに"));
    // No row has been clicked yet: the topic shown on opening is already marked.
    EXPECT_TRUE(RowHighlighted(start, true));
    Click(links.center());
    EXPECT_TRUE(WaitForTitle(QStringLiteral("リンク"))) << Page()->title().toStdString();
    EXPECT_EQ(ShownTopic().path(QUrl::FullyDecoded),
              CompiledFixture().bookFile + QStringLiteral("/book/links.htm"));
    EXPECT_TRUE(RowHighlighted(links, true));
    // Checks that the highlight has moved; without this, a panel marking both rows would pass.
    EXPECT_TRUE(RowHighlighted(start, false));
}

// Beside the tabs, back and forward go through the topics shown; a search in between is no step.
TEST_F(HelpViewerTest, TheBackAndForwardButtonsGoThroughTheTopicsShown) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile));
    const QRectF links = RowPlace(QStringLiteral("リンク"));
    // Loading the search panel replaces the contents panel, so the row of links had to be measured
    // before it. Both loads have the same size, and the places from the two are used together
    // below.
    LoadPanel(PanelAddress(CompiledFixture().bookFile, QStringLiteral("panel=search&q=apple")));
    const QRectF back = Place(QStringLiteral("#back"));
    const QRectF forward = Place(QStringLiteral("#forward"));
    const QRectF searchTab = Place(QStringLiteral("#tabs button"), QStringLiteral("検索"));
    EXPECT_LT(forward.right(), searchTab.left());
    const QRectF box = Place(QStringLiteral("#q"));
    const QRectF hit = RowPlace(QStringLiteral("Café apples"));
    // The reference for the wait below: the same area of the viewer looks like this once the hits
    // have arrived.
    const QImage hitAlone = Grab(hit.toRect());

    LoadViewer(CompiledFixture().bookFile, QStringLiteral("はじめに"));
    Click(links.center());
    ASSERT_TRUE(WaitForTitle(QStringLiteral("リンク"))) << Page()->title().toStdString();
    Click(searchTab.center());
    Click(box.center());
    Type(QStringLiteral("apple"));
    QTest::keyClick(view_->focusProxy(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grab(hit.toRect()) == hitAlone; }, kTimeoutMs));
    // The topics shown so far are はじめに and リンク, so a single step back must reach the first. If the
    // panel's load for the search counted as a step, リンク would still be there and the wait for the
    // title would fail.
    Click(back.center());
    EXPECT_TRUE(WaitForTitle(QStringLiteral("はじめに"))) << Page()->title().toStdString();
    Click(forward.center());
    EXPECT_TRUE(WaitForTitle(QStringLiteral("リンク"))) << Page()->title().toStdString();
}

TEST_F(HelpViewerTest, TheHighlightedEntryFollowsLinks) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile));
    const QRectF start = RowPlace(QStringLiteral("はじめに"));
    const QRectF folder = RowPlace(QStringLiteral("操作"));
    // The entries the links lead to sit in folders, which open to show them.
    Click(QPointF(folder.left() + 8, folder.center().y()));
    // Four rows plus the two children make six; opening the nested folder below adds one more,
    // making seven. Each wait comes before the next measurement, since a row that is not displayed
    // yet has no place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 6; }, kTimeoutMs));
    const QRectF open = RowPlace(QStringLiteral("ファイルを開く"));
    const QRectF detail = RowPlace(QStringLiteral("詳細"));
    // This row's child appears beneath it, so the places of the rows above stay as measured.
    Click(QPointF(detail.left() + 8, detail.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 7; }, kTimeoutMs));
    const QRectF settings = RowPlace(QStringLiteral("設定"));

    LoadViewer(CompiledFixture().bookFile, QStringLiteral("はじめに"));
    // The name topic is the viewer's frame, whose document shares the viewer page's origin, so the
    // link can be clicked by script without knowing where it is drawn.
    RunJavaScript(QStringLiteral("topic.contentDocument.getElementById('open').click()"));
    EXPECT_TRUE(WaitForTitle(QStringLiteral("ファイルを開く"))) << Page()->title().toStdString();
    EXPECT_TRUE(RowHighlighted(open, true));
    EXPECT_TRUE(RowHighlighted(start, false));
    // Looked up in the document the first link led to, which is why the title had to be awaited
    // before this.
    RunJavaScript(QStringLiteral("topic.contentDocument.getElementById('settings').click()"));
    EXPECT_TRUE(WaitForTitle(QStringLiteral("設定"))) << Page()->title().toStdString();
    EXPECT_TRUE(RowHighlighted(settings, true));
    EXPECT_TRUE(RowHighlighted(open, false));
}

TEST_F(HelpViewerTest, TheIndexFilterNarrowsAsTheUserTypes) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile));
    Click(Place(QStringLiteral("#tabs button"), QStringLiteral("キーワード")).center());
    // Five keywords, and the two topics listed under 印刷.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 7; }, kTimeoutMs));
    // A keyword with several topics lists them under it.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("apple"), QStringLiteral("apricot"),
                                   QStringLiteral("印刷"), QStringLiteral("ファイルを開く"),
                                   QStringLiteral("設定"), QStringLiteral("用紙"),
                                   QStringLiteral("開く")}));
    Click(Place(QStringLiteral("#filter")).center());
    // Leaves apple and apricot. The "p" typed below is added to it, and "app" leaves apple alone.
    Type(QStringLiteral("ap"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 2; }, kTimeoutMs));
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("apple"), QStringLiteral("apricot")}));
    Type(QStringLiteral("p"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 1; }, kTimeoutMs));
    // Setting a value by script raises no input event, so the test sends one itself. The handlers
    // run before dispatchEvent returns, so the rows can be read without waiting. A matching
    // keyword keeps the topics listed under it.
    RunJavaScript(QStringLiteral("filter.value = '印刷';"
                                 "filter.dispatchEvent(new Event('input'));"));
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("印刷"), QStringLiteral("ファイルを開く"),
                                   QStringLiteral("設定")}));
}

// Enter in the filter box shows the first topic the narrowed list offers.
TEST_F(HelpViewerTest, EnterInTheIndexFilterShowsTheFirstMatch) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile));
    const QRectF tab = Place(QStringLiteral("#tabs button"), QStringLiteral("キーワード"));
    // The filter box can be measured only while its tab is in front, so the tab is opened here as
    // well as in the viewer.
    Click(tab.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 7; }, kTimeoutMs));
    const QRectF filter = Place(QStringLiteral("#filter"));

    LoadViewer(CompiledFixture().bookFile, QStringLiteral("はじめに"));
    Click(tab.center());
    Click(filter.center());
    // One letter more than "ap" rules out apple, so apricot is the first match. The title awaited
    // is that of the topic the keyword leads to, not the keyword.
    Type(QStringLiteral("apr"));
    QTest::keyClick(view_->focusProxy(), Qt::Key_Return);
    EXPECT_TRUE(WaitForTitle(QStringLiteral("Café apples"))) << Page()->title().toStdString();
}

TEST_F(HelpViewerTest, AJapaneseWordFindsItsShiftJisTopics) {
    // The hits are compared in order, so the ranking is tested too. The full-width capitals must
    // find a topic written with plain letters, and a word found nowhere must give a panel that
    // loads with no rows.
    const struct {
        QString word;
        QStringList hits;
    } cases[] = {
        // In a topic that names its charset, across a bold tag.
        {QStringLiteral("桜餅"), {QStringLiteral("ファイルを開く")}},
        // In one that does not, read by the file's language.
        {QStringLiteral("用紙"), {QStringLiteral("設定")}},
        // The title first, then by number of matches.
        {QStringLiteral("印刷"), {QStringLiteral("設定"), QStringLiteral("ファイルを開く")}},
        {QStringLiteral("ＡＰＰＬＥ"), {QStringLiteral("Café apples")}},
        {QStringLiteral("存在しない語"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        LoadPanel(
            PanelAddress(CompiledFixture().bookFile, QStringLiteral("panel=search&q=") + c.word));
        EXPECT_EQ(Rows(), c.hits);
        // The box keeps the word as it was entered: the full-width spelling is not replaced by the
        // form that matched.
        EXPECT_EQ(RunJavaScript(QStringLiteral("q.value")).toString(), c.word);
    }
}

TEST_F(HelpViewerTest, ASearchTypedInTheViewerShowsItsHits) {
    LoadPanel(PanelAddress(CompiledFixture().bookFile, QStringLiteral("panel=search&q=apple")));
    const QRectF hit = RowPlace(QStringLiteral("Café apples"));
    const QRectF tab = Place(QStringLiteral("#tabs button"), QStringLiteral("検索"));
    const QRectF box = Place(QStringLiteral("#q"));
    // Taken from a panel already loaded with the hits, before the viewer replaces it.
    const QImage hitAlone = Grab(hit.toRect());

    LoadViewer(CompiledFixture().bookFile, QStringLiteral("はじめに"));
    Click(tab.center());
    Click(box.center());
    Type(QStringLiteral("apple"));
    QTest::keyClick(view_->focusProxy(), Qt::Key_Return);
    // The hits come with the panel's next load, which the page cannot see: they are there when
    // the panel draws the hit as it does alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grab(hit.toRect()) == hitAlone; }, kTimeoutMs));
    // The images matched at this very place, so the row is there to be clicked.
    Click(hit.center());
    EXPECT_TRUE(WaitForTitle(QStringLiteral("Café apples"))) << Page()->title().toStdString();
}

TEST_F(HelpViewerTest, ArchiveAndRootRelativeLinksStayInHelpFiles) {
    const QString book = CompiledFixture().bookFile;
    const QString help = CompiledFixture().helpFile;
    // Each link is the id of an element on the page of links; shown is the decoded path the topic
    // frame must end at, the help file followed by the topic.
    const struct {
        QString link;
        QString title;
        QString shown;
    } cases[] = {
        // ms-its: in the next test.
        {QStringLiteral("mk"), QStringLiteral("Second"), help + "/topics/second.htm"},
        {QStringLiteral("same-file"), QStringLiteral("詳細"), book + "/book/detail/index.htm"},
        {QStringLiteral("root"), QStringLiteral("設定"), book + "/book/detail/settings.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // The click of the previous round left this page, so it is loaded anew each time.
        ShowLinksPage();
        // The page's root-relative stylesheet applies.
        EXPECT_TRUE(WaitForColour(QPoint(700, 400), test::kBackground));
        RunJavaScript(
            QStringLiteral("topic.contentDocument.getElementById(%1).click()").arg(Quoted(c.link)));
        // Title and address are awaited together, as the title alone does not tell which file the
        // topic came from. The address costs a script call and is asked for only once the title
        // fits.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return Page()->title() == c.title &&
                       ShownTopic().path(QUrl::FullyDecoded) == c.shown;
            },
            kTimeoutMs))
            << Page()->title().toStdString();
    }
}

// A link into another help file brings that file's viewer, its panel showing the topic.
TEST_F(HelpViewerTest, ALinkIntoAnotherHelpFileOpensThatFilesViewer) {
    // The panel measured is that of the file the link leads to, because its viewer is the one on
    // screen at the end.
    LoadPanel(PanelAddress(CompiledFixture().helpFile));
    const QRectF second = RowPlace(QStringLiteral("Second"));
    ShowLinksPage();
    RunJavaScript(QStringLiteral("topic.contentDocument.getElementById('ms-its').click()"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // This is the address of the page itself, not of the topic frame: it has to name the
            // other file for the whole viewer to have changed.
            return Page()->url().path(QUrl::FullyDecoded) ==
                       CompiledFixture().helpFile + QStringLiteral("/topics/second.htm") &&
                   Page()->title() == u"Second";
        },
        kTimeoutMs))
        << Page()->url().toString().toStdString();
    EXPECT_EQ(ShownTopic().path(QUrl::FullyDecoded),
              CompiledFixture().helpFile + QStringLiteral("/topics/second.htm"));
    EXPECT_TRUE(RowHighlighted(second, true));
}

TEST_F(HelpViewerTest, ATopicThatCannotBeShownGetsOurPage) {
    // Both links end at a page with the same title, so the texts are what tells a topic missing
    // from an existing file from a file that does not exist.
    const struct {
        QString link;
        QString what;
        QString why;
    } cases[] = {
        {QStringLiteral("missing"),
         QStringLiteral(
             "ヘルプファイル「book.chm」のトピック「/book/missing.htm」を表示できません。"),
         QStringLiteral("このトピックはヘルプファイルの中にありません。")},
        {QStringLiteral("other-missing"),
         QStringLiteral("ヘルプファイル「nowhere.chm」のトピック「/a.htm」を表示できません。"),
         QStringLiteral("ヘルプファイルが見つかりません。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        ShowLinksPage();
        RunJavaScript(
            QStringLiteral("topic.contentDocument.getElementById(%1).click()").arg(Quoted(c.link)));
        EXPECT_TRUE(WaitForTitle(QStringLiteral("ヘルプを表示できません")))
            << Page()->title().toStdString();
        // The error page fills the topic frame, not the whole view, and must share the viewer's
        // origin for this script to read it.
        EXPECT_EQ(RunJavaScript(QStringLiteral("topic.contentDocument.getElementById('what')"
                                               ".textContent"))
                      .toString(),
                  c.what);
        EXPECT_EQ(RunJavaScript(QStringLiteral("topic.contentDocument.getElementById('why')"
                                               ".textContent"))
                      .toString(),
                  c.why);
    }
}

// Find in the viewer searches the topic, not the panel beside it, whose contents show "Café".
TEST_F(HelpViewerTest, FindInTheViewerCountsAndMarksTheTopicOnly) {
    QUrl url = TopicAddress(CompiledFixture().bookFile, QStringLiteral("/book/english.htm"));
    url.setQuery(QStringLiteral("viewer"));
    view_->resize(800, kViewHeight);
    ASSERT_EQ(Load(url), true);
    ASSERT_TRUE(WaitForTitle(QStringLiteral("Café apples"))) << Page()->title().toStdString();
    // Zero is a valid count, so -1 marks that the engine has not answered yet.
    int engineCount = -1;
    // The two matches are "café" in the topic and "Café & more" in the panel's contents; the
    // comparison ignores case and reaches into frames.
    Page()->findText(QStringLiteral("caf"), {},
                     [&](const QWebEngineFindTextResult& r) { engineCount = r.numberOfMatches(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineCount >= 0; }, kTimeoutMs));
    EXPECT_EQ(engineCount, 2) << "the engine's find counts the panel's row too";
    // An empty text ends the engine's search and clears its highlights before the topic's own find
    // starts.
    Page()->findText(QString());

    // Turns the callback into a result: it waits until a position of zero or more is reported, and
    // returns {-1, -1} if none comes in time. Waiting here also keeps the callback from writing to
    // found after the function has returned.
    auto find = [&](const QString& text, bool forward) {
        std::pair<int, int> found{-1, -1};
        EXPECT_TRUE(FindInHelpTopic(Page(), text, forward, [&](int current, int matches) {
            found = {current, matches};
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.first >= 0; }, kTimeoutMs));
        return found;
    };
    auto marks = [&] {
        return RunJavaScript(
                   QStringLiteral("topic.contentDocument.querySelectorAll('mark').length"))
            .toInt();
    };
    // The steps build on each other, so their order matters. The topic has two apples, "APPLE" and
    // "Apple": forward goes 1, 2 and round to 1 again, and backward from 1 goes round to 2. A new
    // word starts at its first match, and one without matches reports {0, 0}.
    const struct {
        QString text;
        bool forward;
        std::pair<int, int> found;
    } steps[] = {
        {QStringLiteral("caf"), true, {1, 1}},   {QStringLiteral("caf"), true, {1, 1}},
        {QStringLiteral("apple"), true, {1, 2}}, {QStringLiteral("apple"), true, {2, 2}},
        {QStringLiteral("apple"), true, {1, 2}}, {QStringLiteral("apple"), false, {2, 2}},
        {QStringLiteral("pear"), true, {0, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text.toStdString());
        EXPECT_EQ(find(s.text, s.forward), s.found);
        // Each match is marked, not just the current one, and the marks of the previous word must
        // be gone: for "pear" none are left.
        EXPECT_EQ(marks(), s.found.second);
    }
    // The last step left no marks, so some are made again for the empty text to remove.
    find(QStringLiteral("apple"), true);
    EXPECT_EQ(marks(), 2);
    EXPECT_EQ(find(QString(), true), std::make_pair(0, 0));
    EXPECT_EQ(marks(), 0);
    // Adding and removing marks splits and rejoins the topic's text; nothing may be lost or
    // doubled on the way.
    EXPECT_EQ(RunJavaScript(QStringLiteral("topic.contentDocument.body.textContent"))
                  .toString()
                  .trimmed(),
              QStringLiteral("An APPLE a day at the café. Apple pie."));

    // A topic shown alone is found in by the engine.
    ASSERT_EQ(Load(TopicAddress(CompiledFixture().bookFile, QStringLiteral("/book/english.htm"))),
              true);
    EXPECT_FALSE(FindInHelpTopic(Page(), QStringLiteral("apple"), true, {}));
}

// Topics share the scheme's origin with the viewer page, but the panel has its own.
TEST_F(HelpViewerTest, TopicScriptsCannotReachThePanel) {
    LoadViewer(CompiledFixture().bookFile, QStringLiteral("はじめに"));
    // The eval runs in the topic's window, so the attempt is made with the topic's origin and not
    // the viewer's. Reading the document of a frame of another origin throws; if it does not
    // throw, the panel counts as reached whether or not it has a body.
    const QString attempt =
        QStringLiteral("topic.contentWindow.eval(\"(() => { try { const p = parent.frames[0];"
                       "return p.document.body ? 'reached' : 'reached'; } catch (e) { return "
                       "'blocked'; } })()\")");
    EXPECT_EQ(RunJavaScript(attempt).toString(), QStringLiteral("blocked"));
    // Seen from the viewer page, contentDocument does not throw for a frame of another origin but
    // is null, which String() turns into text that can be compared.
    EXPECT_EQ(RunJavaScript(QStringLiteral("String(panel.contentDocument)")).toString(),
              QStringLiteral("null"));
}

} // namespace
} // namespace kelmora::chm
