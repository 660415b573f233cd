#include "chm/chm_scheme.h"
#include "chm/chm_url.h"
#include "tests/chm/help_browser.h"
#include "tests/chm/help_project.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelmora::chm {
namespace {

using test::CompiledFixture;

TEST_F(HelpBrowserTest, InstallingTwiceKeepsOneHandler) {
    QWebEngineProfile profile;
    InstallHandler(&profile);
    const QWebEngineUrlSchemeHandler* handler = profile.urlSchemeHandler(SchemeName().toLatin1());
    ASSERT_NE(handler, nullptr);
    InstallHandler(&profile);
    EXPECT_EQ(profile.urlSchemeHandler(SchemeName().toLatin1()), handler);
    EXPECT_EQ(handler->parent(), &profile);
}

// The file's address opens the viewer, whose topic part shows the default topic and whose title
// is the topic's.
TEST_F(HelpBrowserTest, FileAddressOpensTheDefaultTopic) {
    const struct {
        QString file;
        QString title;
        QString topic;
    } cases[] = {
        {CompiledFixture().helpFile, QStringLiteral("Start"), QStringLiteral("/topics/start.htm")},
        {CompiledFixture().noDefaultFile, QStringLiteral("First by name"),
         QStringLiteral("/aaa-first.htm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(Load(UrlForFile(c.file)), true);
        EXPECT_TRUE(WaitForTitle(c.title)) << Page()->title().toStdString();
        EXPECT_EQ(ShownTopic().path(QUrl::FullyDecoded), c.file + c.topic);
    }
}

// The topic part keeps the topic's stylesheet and image, right of the panel.
TEST_F(HelpBrowserTest, TopicUsesStylesheetAndImageFromOtherFolders) {
    for (QWebEngineProfile* profile : {profile_, noFileAccessProfile_}) {
        SCOPED_TRACE(profile == profile_ ? "default settings" : "no local file access");
        UseProfile(profile);
        ASSERT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
        EXPECT_TRUE(WaitForColour(QPoint(kTopicLeft + 50, 50), test::kBlock));
        EXPECT_TRUE(WaitForColour(QPoint(kTopicLeft + 130, 250), test::kBackground));
    }
}

TEST_F(HelpBrowserTest, FollowsLinksBetweenTopics) {
    ASSERT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
    ASSERT_TRUE(WaitForTitle(QStringLiteral("Start")));
    RunJavaScript(QStringLiteral("topic.contentDocument.querySelector('a').click()"));
    EXPECT_TRUE(WaitForTitle(QStringLiteral("Second"))) << Page()->title().toStdString();
    EXPECT_EQ(ShownTopic().path(QUrl::FullyDecoded),
              CompiledFixture().helpFile + QStringLiteral("/topics/second.htm"));
}

TEST_F(HelpBrowserTest, AddressNamingATopicOpensIt) {
    const struct {
        QString topic;
        QString title;
    } cases[] = {
        {QStringLiteral("/topics/second.htm"), QStringLiteral("Second")},
        {QStringLiteral("/topics/über page.htm"), QStringLiteral("Über page")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic.toStdString());
        EXPECT_EQ(Load(TopicAddress(CompiledFixture().helpFile, c.topic)), true);
        EXPECT_EQ(Page()->title(), c.title);
    }
}

// Pages that cannot be shown get our own page saying which and why.
TEST_F(HelpBrowserTest, BrokenFilesAndMissingTopicsShowOurErrorPage) {
    QFile original(CompiledFixture().helpFile);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString noDirectory = temp.filePath(QStringLiteral("no directory.chm"));
    const QString noContent = temp.filePath(QStringLiteral("no content.chm"));
    const QString empty = temp.filePath(QStringLiteral("empty.chm"));
    const QString text = temp.filePath(QStringLiteral("text.chm"));
    const QString folder = temp.filePath(QStringLiteral("folder.chm"));
    for (const auto& [path, content] :
         {std::pair{noDirectory, bytes.left(4000)},
          std::pair{noContent, bytes.left(bytes.size() - 100)}, std::pair{empty, QByteArray()},
          std::pair{text, QByteArray("<html><body>not a help file</body></html>")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/topics")));

    const struct {
        QUrl url;
        QString what;
        QString why;
    } cases[] = {
        {UrlForFile(noDirectory),
         QStringLiteral("ヘルプファイル「no directory.chm」を表示できません。"),
         QStringLiteral("ヘルプファイルが壊れているか、ヘルプファイルではありません。")},
        {TopicAddress(noContent, QStringLiteral("/topics/start.htm")),
         QStringLiteral(
             "ヘルプファイル「no content.chm」のトピック「/topics/start.htm」を表示できません。"),
         QStringLiteral("ヘルプファイルが壊れているため、このトピックを読み出せません。")},
        {TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/nope.htm")),
         QStringLiteral(
             "ヘルプファイル「help.chm」のトピック「/topics/nope.htm」を表示できません。"),
         QStringLiteral("このトピックはヘルプファイルの中にありません。")},
        {TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/")),
         QStringLiteral("ヘルプファイル「help.chm」のトピック「/topics/」を表示できません。"),
         QStringLiteral("このトピックはヘルプファイルの中にありません。")},
        {UrlForFile(temp.filePath(QStringLiteral("missing.chm"))),
         QStringLiteral("ヘルプファイル「missing.chm」を表示できません。"),
         QStringLiteral("ヘルプファイルが見つかりません。")},
        {UrlForFile(CompiledFixture().noPagesFile),
         QStringLiteral("ヘルプファイル「nopages.chm」を表示できません。"),
         QStringLiteral("このヘルプファイルには表示できるトピックがありません。")},
        {UrlForFile(empty), QStringLiteral("ヘルプファイル「empty.chm」を表示できません。"),
         QStringLiteral("ヘルプファイルが壊れているか、ヘルプファイルではありません。")},
        {UrlForFile(text), QStringLiteral("ヘルプファイル「text.chm」を表示できません。"),
         QStringLiteral("ヘルプファイルが壊れているか、ヘルプファイルではありません。")},
        {UrlForFile(folder), QStringLiteral("ヘルプファイル「folder.chm」を表示できません。"),
         QStringLiteral("ヘルプファイルが見つかりません。")},
        {TopicAddress(folder, QStringLiteral("/topics/start.htm")),
         QStringLiteral(
             "ヘルプファイル「folder.chm」のトピック「/topics/start.htm」を表示できません。"),
         QStringLiteral("ヘルプファイルが見つかりません。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        EXPECT_EQ(Load(c.url), true);
        EXPECT_EQ(Page()->title(), QStringLiteral("ヘルプを表示できません"));
        EXPECT_EQ(
            RunJavaScript(QStringLiteral("document.getElementById('what').textContent")).toString(),
            c.what);
        EXPECT_EQ(
            RunJavaScript(QStringLiteral("document.getElementById('why').textContent")).toString(),
            c.why);
    }
    EXPECT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
    EXPECT_TRUE(WaitForTitle(QStringLiteral("Start")));
}

// Help objects are local resources: a local page may show them, a web page may not, not even
// from a sandboxed frame.
TEST_F(HelpBrowserTest, OnlyLocalPagesMayShowHelpObjects) {
    const QString image =
        Encoded(TopicAddress(CompiledFixture().helpFile, QStringLiteral("/images/block.png")));
    const QString direct = QStringLiteral("<img src='%1' onload='document.title=\"loaded\"' "
                                          "onerror='document.title=\"blocked\"'>")
                               .arg(image);
    const QString framed =
        QStringLiteral("<script>onmessage = e => document.title = e.data;</script>"
                       "<iframe sandbox='allow-scripts' srcdoc=\"<img src='%1' "
                       "onload='parent.postMessage(&quot;loaded&quot;, &quot;*&quot;)' "
                       "onerror='parent.postMessage(&quot;blocked&quot;, &quot;*&quot;)'>\">"
                       "</iframe>")
            .arg(image);
    const QUrl web(QStringLiteral("http://example.invalid/page.htm"));
    const QUrl local = QUrl::fromLocalFile(CompiledFixture().folder + QStringLiteral("/page.htm"));
    const struct {
        QString html;
        QUrl base;
        QString title;
    } cases[] = {
        {direct, web, QStringLiteral("blocked")},
        {framed, web, QStringLiteral("blocked")},
        {direct, local, QStringLiteral("loaded")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.base.scheme() + c.html.left(20)).toStdString());
        EXPECT_EQ(LoadBy([&] { Page()->setHtml(c.html, c.base); }), true);
        EXPECT_TRUE(WaitForTitle(c.title)) << Page()->title().toStdString();
    }
}

// The engine lets local documents read local files; topics must not, however they try.
TEST_F(HelpBrowserTest, TopicScriptsCannotReadOtherFiles) {
    ASSERT_EQ(Load(TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/start.htm"))),
              true);
    const QString localFile =
        Encoded(QUrl::fromLocalFile(CompiledFixture().folder + QStringLiteral("/style/site.css")));
    const QString otherHelpFile =
        Encoded(TopicAddress(CompiledFixture().noDefaultFile, QStringLiteral("/style/site.css")));
    const QString byRequest = QStringLiteral("var request = new XMLHttpRequest();"
                                             "request.onload = () => document.title = 'read';"
                                             "request.onerror = () => document.title = 'blocked';"
                                             "try { request.open('GET', '%1'); request.send(); } "
                                             "catch (e) { document.title = 'blocked'; }");
    const QString byFetch = QStringLiteral(
        "fetch('%1').then(() => document.title = 'read', () => document.title = 'blocked');");
    const QString byChildFrame = QStringLiteral(
        "var frame = document.createElement('iframe'); document.body.appendChild(frame);"
        "frame.contentWindow.fetch('%1')"
        "    .then(() => document.title = 'read', () => document.title = 'blocked');");
    const QString attempts[] = {
        byRequest.arg(localFile),
        byRequest.arg(otherHelpFile),
        byFetch.arg(localFile),
        byChildFrame.arg(localFile),
    };
    for (const QString& attempt : attempts) {
        SCOPED_TRACE(attempt.toStdString());
        RunJavaScript(QStringLiteral("document.title = 'reading';") + attempt);
        EXPECT_TRUE(WaitForTitle(QStringLiteral("blocked"))) << Page()->title().toStdString();
    }
}

// A topic reaches no remote address, as a local file page does not; a web page shows the
// server's image, so the server does answer.
TEST_F(HelpBrowserTest, TopicsReachNoRemoteAddress) {
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_RGB32).save(&pngBuffer, "PNG");
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &png] {
                socket->readAll();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n"
                              "Access-Control-Allow-Origin: *\r\n\r\n" +
                              png);
                socket->disconnectFromHost();
            });
        }
    });
    const QString remote = QStringLiteral("http://127.0.0.1:%1/i.png").arg(server.serverPort());
    const QString tryRemote = QStringLiteral("document.title = 'trying'; var image = new Image();"
                                             "image.onload = () => document.title = 'loaded';"
                                             "image.onerror = () => document.title = 'blocked';"
                                             "image.src = '%1';")
                                  .arg(remote);

    ASSERT_EQ(Load(TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/start.htm"))),
              true);
    RunJavaScript(tryRemote);
    EXPECT_TRUE(WaitForTitle(QStringLiteral("blocked"))) << Page()->title().toStdString();
    const QString request = QStringLiteral(
        "(() => { try { var request = new XMLHttpRequest(); request.open('GET', '%1', false);"
        "request.send(); return 'read'; } catch (e) { return 'blocked'; } })()");
    EXPECT_EQ(RunJavaScript(request.arg(remote)).toString(), QStringLiteral("blocked"));

    ASSERT_EQ(LoadBy([&] {
                  Page()->setHtml(
                      QStringLiteral("<p>web"),
                      QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
              }),
              true);
    RunJavaScript(tryRemote);
    EXPECT_TRUE(WaitForTitle(QStringLiteral("loaded"))) << Page()->title().toStdString();
}

// SVG runs scripts when shown as a document, outside the topics' content policy; it may only be
// an image.
TEST_F(HelpBrowserTest, SvgShowsAsImageButNeverRunsAsDocument) {
    ASSERT_EQ(Load(TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/second.htm"))),
              true);
    EXPECT_EQ(RunJavaScript(QStringLiteral("document.getElementById('mark').naturalWidth")).toInt(),
              40);
    ASSERT_EQ(Load(TopicAddress(CompiledFixture().helpFile, QStringLiteral("/images/mark.svg"))),
              true);
    EXPECT_EQ(RunJavaScript(QStringLiteral("document.contentType")).toString(),
              QStringLiteral("text/plain"));
}

} // namespace
} // namespace kelmora::chm
