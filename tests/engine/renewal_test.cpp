// When the panes start and renew their renderers: none before a pane is given a page, none for the
// opener; a busy pane (a page that spins after loading) is renewed when it is given its next page;
// a renderer past its memory budget loses its page at once; one that grew past its first page is
// renewed at the next page, and after heavy pages the pane's next pages come in fresh renderers;
// one that holds what a heavy page left gets a spare while the panes are idle, a fresh renderer
// without a view that takes its next page (its page is not loaded again, and a scrolled page keeps
// its place), and the renderer it replaces goes while the spare's page loads, its last frame shown
// in its place; while a pane's pages take much of a fresh renderer, each comes in a spare; a pane
// dropped takes its views and renderers with it. Every wait has a time limit, so that a regression
// fails instead of hanging.
#include "tests/engine/engine_fixture.h"

#include "tests/support/temp_folder.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/renderer_policy.h"
#include "vcl/browser/webbrowser.h"
#include "vcl/sysutils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>

#include <algorithm>
#include <cstdint>

namespace {

const QColor Green(0, 160, 0), Red(255, 0, 0), Blue(0, 0, 255);

// A red page that keeps 64 MB, so that its renderer grows past its first page; `tail` goes
// at the end of its body.
std::string KeepsPage(const std::string& tail = "") {
    return "<html><body style=\"margin:0;background:#ff0000\"><script>"
           "window.kept = new Uint8Array(64 << 20).fill(1);</script>" +
           tail + "</body></html>";
}

bool gone(int pid) {
    return ::kill(pid, 0) != 0;
}

bool hasPage(QWidget* view) {
    return !view->findChildren<QWebEnginePage*>().empty();
}

} // namespace

TEST_F(EngineTest, NoRendererRunsBeforeAPaneIsGivenAPage) {
    QTest::qWait(1500);
    EXPECT_TRUE(RendererProcesses().empty());
    for (int n = 1; n <= 9; ++n)
        EXPECT_FALSE(hasPage(PaneView(n))) << "pane " << n;

    // The opener's requests open windows: the empty address opens none and starts nothing.
    vcl::OleVariant flags(vcl::navOpenInNewWindow), empty;
    Form->WebBrowser10->Navigate(u"", flags, empty, empty, empty);
    QTest::qWait(500);
    EXPECT_TRUE(RendererProcesses().empty());

    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    EXPECT_FALSE(RendererProcesses().empty());
    EXPECT_FALSE(hasPage(Form->WebBrowser10->Handle()));
    for (int n = 2; n <= 9; ++n)
        EXPECT_FALSE(hasPage(PaneView(n))) << "pane " << n;
}

TEST_F(EngineTest, PanesThatSpinAfterLoadingAreRenewedAtTheirNextPage) {
    // A folder of two pages of the list, page 2 blue; the nine panes are then given pages
    // that spin for ever once they have loaded.
    for (int i = 1; i <= 18; ++i)
        Dir.Touch("list/p" + std::to_string(i) + ".htm", ColourPage(Red));
    Enter(Dir.Path() + "/list");
    ASSERT_EQ(Form->EntryCount, 19);
    for (int s = 11; s <= 19; ++s)
        Dir.Touch("list/" + Form->FList[static_cast<size_t>(s)].Name, ColourPage(Blue));
    for (int n = 1; n <= 9; ++n)
        Form->ShowInPane(vcl::WideString(Dir.Touch(
                             "spin" + std::to_string(n) + ".htm",
                             "<html><body><script>setTimeout(() => { document.title = 'spinning';"
                             " for (;;) {} }, 200);</script></body></html>")),
                         n, 0);
    std::vector<int> spinning;
    for (int n = 1; n <= 9; ++n) {
        ASSERT_TRUE(WaitUntil([&] { return PaneView(n)->title() == "spinning"; })) << "pane " << n;
        spinning.push_back(static_cast<int>(PaneView(n)->page()->renderProcessPid()));
    }
    // Long enough for every spinning renderer to miss its probes.
    QTest::qWait(vcl::RendererLimits->BusyMs + 500);

    // Page 2 shows in every pane, and the spinning renderers go away.
    // One time limit for all nine panes, and one for all nine renderers.
    ClickLine(10);
    auto showsPageTwo = [&](int n) { return CentreColour(PaneView(n)) == Blue; };
    WaitUntil([&] {
        for (int n = 1; n <= 9; ++n)
            if (!showsPageTwo(n))
                return false;
        return true;
    });
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(showsPageTwo(n)) << "pane " << n;
    WaitUntil([&] { return std::all_of(spinning.begin(), spinning.end(), gone); });
    for (int pid : spinning)
        EXPECT_TRUE(gone(pid)) << "renderer " << pid;

    EXPECT_TRUE(Dialogs->empty());
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}

TEST_F(EngineTest, ARendererPastItsMemoryBudgetLosesItsPage) {
    kelmora::ScopedOverride<vcl::TRendererLimits> budget(
        vcl::RendererLimits, std::make_unique<vcl::TRendererLimits>(
                                 vcl::TRendererLimits{.BudgetBytes = std::int64_t(400) << 20}));
    const std::string hog =
        Dir.Touch("hog.htm", "<html><body style=\"margin:0;background:#00a000\"><script>"
                             "const kept = []; function grow() { for (let i = 0; i < 4; ++i) {"
                             " const a = new Uint8Array(16 << 20); a.fill(1); kept.push(a); }"
                             " setTimeout(grow, 20); } setTimeout(grow, 300);"
                             "</script></body></html>");
    Form->ShowInPane(vcl::WideString(Dir.Touch("red.htm", ColourPage(Red))), 2, 0);
    Form->ShowInPane(vcl::WideString(hog), 1, 0);
    ASSERT_TRUE(PaneShows(2, Red));
    ASSERT_TRUE(PaneShows(1, Green));
    const int pid = static_cast<int>(PaneView(1)->page()->renderProcessPid());

    // The growing renderer goes away; the other pane keeps its page; the renewed pane shows
    // the next page it is given.
    EXPECT_TRUE(WaitUntil([&] { return gone(pid); }, 15000)) << "renderer " << pid;
    EXPECT_EQ(CentreColour(PaneView(2)), Red);
    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    EXPECT_TRUE(Dialogs->empty());
}

TEST_F(EngineTest, ARendererThatGrewPastItsFirstPageIsRenewedAndTheNextPagesComeFresh) {
    // The panes are never idle long enough here: the pane renews when it is given a page.
    kelmora::ScopedOverride<vcl::TRendererLimits> busyUser(
        vcl::RendererLimits,
        std::make_unique<vcl::TRendererLimits>(vcl::TRendererLimits{.PrepareSpares = false}));
    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    const int first = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    // The first page's share is taken a moment after it has loaded.
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);

    // The next page keeps 64 MB: the same renderer shows it and grows.
    Form->ShowInPane(vcl::WideString(Dir.Touch("keeps.htm", KeepsPage())), 1, 0);
    ASSERT_TRUE(PaneShows(1, Red));
    EXPECT_EQ(PaneView(1)->page()->renderProcessPid(), first);

    // The page after it comes in a fresh renderer, and the grown one goes away.
    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    const int second = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    EXPECT_NE(second, first);
    EXPECT_TRUE(WaitUntil([&] { return gone(first); }, 15000)) << "renderer " << first;

    // It grew that much over one page: the pane's next page comes in a fresh renderer too,
    // although the light page it holds has not made it grow.
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    Form->ShowInPane(vcl::WideString(Dir.Touch("green-again.htm", ColourPage(Green))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Green));
    EXPECT_NE(PaneView(1)->page()->renderProcessPid(), second);
}

TEST_F(EngineTest, ARendererThatGrewGetsASpareWhileIdleAndTheSpareTakesTheNextPage) {
    // Time enough for the spare's first frame on a loaded machine.
    kelmora::ScopedOverride<vcl::TRendererLimits> slowFrames(
        vcl::RendererLimits,
        std::make_unique<vcl::TRendererLimits>(vcl::TRendererLimits{.SparePaintMs = 500}));
    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    const int first = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    Form->ShowInPane(vcl::WideString(Dir.Touch("keeps.htm", KeepsPage())), 1, 0);
    ASSERT_TRUE(PaneShows(1, Red));
    QPointer<QWebEnginePage> shown = PaneView(1)->page();
    int loads = 0;
    QObject::connect(shown, &QWebEnginePage::loadStarted, [&loads] { ++loads; });

    // Asked nothing, the pane starts a second renderer; its page stays where it is, in the
    // renderer that grew, and is not loaded again.
    ASSERT_TRUE(WaitUntil([&] { return RendererProcesses().size() == 2; }));
    QTest::qWait(2 * vcl::RendererLimits->IdleQuietMs);
    EXPECT_EQ(RendererProcesses().size(), 2u);
    EXPECT_EQ(PaneView(1)->page(), shown.data());
    EXPECT_EQ(shown->renderProcessPid(), first);
    EXPECT_EQ(loads, 0);
    // The spare waits without a view of its own, drawing nothing.
    EXPECT_EQ(Form->PaneBrowser(1)->Handle()->findChildren<QWebEngineView*>().size(), 1u);
    std::vector<int> spare = RendererProcesses();
    std::erase(spare, first);

    // The next page goes to that renderer, and so does the one after it, sent before the
    // first has loaded; the grown one goes away. What the pane shows goes from the former
    // page to the next ones, never through a blank one.
    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    Form->ShowInPane(vcl::WideString(Dir.Touch("green-again.htm", ColourPage(Green))), 1, 0);
    std::vector<std::string> between;
    QElapsedTimer waited;
    waited.start();
    for (QColor shows; shows != Green && !waited.hasExpired(20000); QTest::qWait(5)) {
        shows = CentreColour(Form->PaneBrowser(1)->Handle());
        if (shows != Red && shows != Blue && shows != Green)
            between.push_back(shows.name().toStdString());
    }
    EXPECT_EQ(CentreColour(Form->PaneBrowser(1)->Handle()), Green);
    EXPECT_EQ(between, std::vector<std::string>{});
    EXPECT_EQ(std::vector<int>{static_cast<int>(PaneView(1)->page()->renderProcessPid())}, spare);
    EXPECT_TRUE(WaitUntil([&] { return gone(first); }, 15000)) << "renderer " << first;
    EXPECT_TRUE(Dialogs->empty());
}

TEST_F(EngineTest, ThePageASpareReplacesGoesWithItsRendererWhileTheSparesPageLoads) {
    // The spare's page shows once it has loaded, however long that takes.
    kelmora::ScopedOverride<vcl::TRendererLimits> patient(
        vcl::RendererLimits, std::make_unique<vcl::TRendererLimits>(
                                 vcl::TRendererLimits{.SparePaintMs = 500, .SpareShowMs = 60000}));
    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    Form->ShowInPane(vcl::WideString(Dir.Touch("keeps.htm", KeepsPage())), 1, 0);
    ASSERT_TRUE(PaneShows(1, Red));
    const int former = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    ASSERT_TRUE(WaitUntil([&] { return RendererProcesses().size() == 2; }));

    // The next page keeps its renderer busy for a while before it draws. Meanwhile the pane
    // shows the former page, whose renderer is gone long before the next page shows.
    Form->ShowInPane(vcl::WideString(Dir.Touch("slow-blue.htm",
                                               "<html><body style=\"margin:0;background:#0000ff\">"
                                               "<script>for (const end = Date.now() + 4000;"
                                               " Date.now() < end;);</script></body></html>")),
                     1, 0);
    std::vector<std::string> between;
    bool goneBeforeShown = false;
    QElapsedTimer waited;
    waited.start();
    for (QColor shows; shows != Blue && !waited.hasExpired(30000); QTest::qWait(5)) {
        shows = CentreColour(Form->PaneBrowser(1)->Handle());
        if (shows != Red && shows != Blue)
            between.push_back(shows.name().toStdString());
        goneBeforeShown = goneBeforeShown || (shows == Red && gone(former));
    }
    EXPECT_EQ(CentreColour(Form->PaneBrowser(1)->Handle()), Blue);
    EXPECT_EQ(between, std::vector<std::string>{});
    EXPECT_TRUE(goneBeforeShown) << "renderer " << former;
}

TEST_F(EngineTest, WhileAPanesPagesTakeMuchOfAFreshRendererEachComesInASpare) {
    // No fresh renderers owed for heavy pages: what a page takes of a spare's renderer is what
    // counts here.
    kelmora::ScopedOverride<vcl::TRendererLimits> limits(
        vcl::RendererLimits, std::make_unique<vcl::TRendererLimits>(
                                 vcl::TRendererLimits{.HeavyRenewals = 0, .SparePaintMs = 500}));
    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    Form->ShowInPane(vcl::WideString(Dir.Touch("keeps.htm", KeepsPage())), 1, 0);
    ASSERT_TRUE(PaneShows(1, Red));
    const int first = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    // The renderer that grew gets a spare, which is read while it is empty.
    ASSERT_TRUE(WaitUntil([&] { return RendererProcesses().size() == 2; }));
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);

    // The spare takes a heavy page too: it gets a spare of its own, which takes the next page.
    Form->ShowInPane(
        vcl::WideString(
            Dir.Touch("keeps-blue.htm", KeepsPage("<script>document.body.style.background='#0000ff'"
                                                  "</script>"))),
        1, 0);
    ASSERT_TRUE(PaneShows(1, Blue));
    const int second = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    EXPECT_NE(second, first);
    EXPECT_TRUE(WaitUntil([&] { return gone(first); }, 15000)) << "renderer " << first;
    EXPECT_TRUE(WaitUntil([&] { return RendererProcesses().size() == 2; }));
    Form->ShowInPane(vcl::WideString(Dir.Touch("green-again.htm", ColourPage(Green))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Green));
    EXPECT_NE(PaneView(1)->page()->renderProcessPid(), second);
    EXPECT_TRUE(Dialogs->empty());
}

TEST_F(EngineTest, AScrolledPaneKeepsItsRendererUntilItsNextPage) {
    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    const int first = static_cast<int>(PaneView(1)->page()->renderProcessPid());
    QTest::qWait(3 * vcl::RendererLimits->ProbeIntervalMs);
    // A long page that scrolls itself down: loading it again would lose its place.
    Form->ShowInPane(vcl::WideString(Dir.Touch("scrolled.htm",
                                               KeepsPage("<div style=\"height:5000px\"></div>"
                                                         "<script>scrollTo(0, 1000);</script>"))),
                     1, 0);
    ASSERT_TRUE(PaneShows(1, Red));
    ASSERT_TRUE(WaitUntil([&] { return !PaneView(1)->page()->scrollPosition().isNull(); }));
    // Time for the pane to prepare a spare: the page keeps its place and its renderer.
    QTest::qWait(vcl::RendererLimits->IdleQuietMs + 2000);
    EXPECT_EQ(PaneView(1)->page()->renderProcessPid(), first);
    EXPECT_FALSE(PaneView(1)->page()->scrollPosition().isNull());

    // The next page comes in a fresh renderer.
    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    EXPECT_NE(PaneView(1)->page()->renderProcessPid(), first);
}

// A pane made and dropped without a window around it takes its views, pages and renderers
// with it, also while its spare is taking its next page: nothing it started calls back into
// it afterwards.
TEST(EngineLifetime, APaneWithoutAWindowAroundItLeavesNothingBehind) {
    // Every page counts as heavy, so that each pane prepares a spare once it has a page.
    kelmora::ScopedOverride<vcl::TRendererLimits> spares(
        vcl::RendererLimits, std::make_unique<vcl::TRendererLimits>(
                                 vcl::TRendererLimits{.HeavyPageBytes = -2, .SpareShowMs = 300}));
    testing_support::TTempFolder folder;
    const QUrl green =
        QUrl::fromLocalFile(QString::fromStdString(folder.Touch("green.htm", ColourPage(Green))));
    const QUrl blue =
        QUrl::fromLocalFile(QString::fromStdString(folder.Touch("blue.htm", ColourPage(Blue))));
    auto views = [] {
        const QWidgetList all = QApplication::allWidgets();
        return std::count_if(all.begin(), all.end(),
                             [](QWidget* w) { return qobject_cast<QWebEngineView*>(w); });
    };
    const auto before = views();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto pane = std::make_unique<vcl::TQtWebEngine>();
        pane->Window()->resize(300, 200);
        pane->Window()->show();
        pane->Navigate(vcl::TNavigation{u"", green, 0});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !pane->View()->page()->isLoading() && pane->View()->url() == green; },
            20000));
        // The spare is made once the panes are quiet; the next page takes it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pane->Window()->findChildren<QWebEnginePage*>().size() == 2; }, 20000));
        pane->Navigate(vcl::TNavigation{u"", blue, 0});
        pane.reset();
        QTest::qWait(vcl::RendererLimits->SpareShowMs + 200);
        EXPECT_EQ(views(), before);
    }
}
