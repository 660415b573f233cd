// The guard's list of pages whose source makes no frame reaches the guard in each document
// through the list script: a listed address is parsed without the guard's watch, and any
// other is watched, also by a document that runs a second list that does not name it, and
// every document where the guard could not leave its hook.
#include "tests/support/temp_folder.h"
#include "vcl/browser/guard_script.h"

#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

#include <gtest/gtest.h>

#include <string>

namespace {

// A page whose source makes a loading frame (its own document is too large to come at once)
// and takes what the frame's empty window holds: the guard's parser watch takes the peer
// connection constructor away before the script runs, and only that watch does.
const std::string kFramingPage =
    "<iframe src='big.htm'></iframe><script>document.title = 'found ' + typeof "
    "frames[0].RTCPeerConnection;</script>";

// What a page finds when it is loaded with `listed` told listed just before (an address
// stays listed for a few seconds only).
std::string Found(vcl::TGuardScript& guard, const QUrl& listed, const QUrl& url) {
    guard.Tell(listed, true);
    QWebEnginePage page(qobject_cast<QWebEngineProfile*>(guard.parent()));
    page.load(url);
    if (!QTest::qWaitFor([&] { return page.title().startsWith(QStringLiteral("found")); }, 60000))
        return "no title: " + page.title().toStdString();
    return page.title().toStdString();
}

// The program lists a page only when it read the page's file and found no frame in it; here
// the list is told so of pages that make one, which shows whether the listing arrives.
TEST(GuardList, OnlyADocumentEveryListNamesGoesUnwatched) {
    testing_support::TTempFolder folder;
    folder.Touch("big.htm", "<html><body><p>" + std::string(8 << 20, 'x') + "</p>");
    const auto page = [&](const std::string& name, const std::string& source) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.Touch(name, source)));
    };
    QWebEngineProfile profile;
    auto* guard = new vcl::TGuardScript(&profile);
    const QUrl listed = page("listed.htm", kFramingPage);
    EXPECT_EQ(Found(*guard, listed, listed), "found function");
    EXPECT_EQ(Found(*guard, listed, QUrl(listed.toString() + QStringLiteral("?other#part"))),
              "found function");
    EXPECT_EQ(Found(*guard, listed, page("other.htm", kFramingPage)), "found undefined");
    // As while the program replaces the list: a second list that names nothing.
    QWebEngineScript empty = profile.scripts()->find(QStringLiteral("kelmora-frameless")).at(0);
    empty.setName(QStringLiteral("empty list"));
    empty.setSourceCode(QStringLiteral("window.kelmoraFramelessSources([]);"));
    profile.scripts()->insert(empty);
    EXPECT_EQ(Found(*guard, listed, listed), "found undefined");

    // A window whose hook's name someone else took before the guard came.
    QWebEngineProfile taken;
    QWebEngineScript first = empty;
    first.setName(QStringLiteral("taker"));
    first.setSourceCode(
        QStringLiteral("Object.defineProperty(window, 'kelmoraFramelessSources', {value() {}});"));
    taken.scripts()->insert(first);
    auto* takenGuard = new vcl::TGuardScript(&taken);
    EXPECT_EQ(Found(*takenGuard, listed, listed), "found undefined");
}

} // namespace
