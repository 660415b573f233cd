#include "chm/chm_scheme.h"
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

constexpr int kTimeoutMs = 20000;

QUrl TopicAddress(const QString& helpFile, const QString& topic) {
    QUrl url = UrlForFile(helpFile);
    url.setPath(url.path(QUrl::FullyDecoded) + topic, QUrl::DecodedMode);
    return url;
}

QString Encoded(const QUrl& url) {
    return QString::fromUtf8(url.toEncoded());
}

bool SameColour(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3;
}

// Help topics shown in a real view, on off-the-record profiles serving the help scheme.
class HelpBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        profile_ = new QWebEngineProfile();
        InstallHandler(profile_);
        // Local pages that may not read local files get opaque origins; topics must still load.
        noFileAccessProfile_ = new QWebEngineProfile();
        noFileAccessProfile_->settings()->setAttribute(
            QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        InstallHandler(noFileAccessProfile_);
    }
    static void TearDownTestSuite() {
        delete profile_;
        delete noFileAccessProfile_;
    }

    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
        UseProfile(profile_);
    }

    void UseProfile(QWebEngineProfile* profile) {
        view_ = std::make_unique<QWebEngineView>(profile);
        view_->resize(400, 300);
        view_->show();
    }

    QWebEnginePage* Page() const { return view_->page(); }

    // Runs `action`, then waits for the page to finish loading; empty on timeout.
    template <typename Action> std::optional<bool> LoadBy(Action action) {
        QSignalSpy finished(Page(), &QWebEnginePage::loadFinished);
        action();
        if (!finished.wait(kTimeoutMs)) {
            return std::nullopt;
        }
        return finished.first().first().toBool();
    }
    std::optional<bool> Load(const QUrl& url) {
        return LoadBy([&] { Page()->load(url); });
    }

    QVariant RunJavaScript(const QString& script) {
        QVariant result;
        bool done = false;
        Page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kTimeoutMs)) << qPrintable(script);
        return result;
    }

    bool WaitForTitle(const QString& title) {
        return QTest::qWaitFor([&] { return Page()->title() == title; }, kTimeoutMs);
    }

    // A grab right after loading may still be blank, so poll until the colour shows up.
    bool WaitForColour(const QPoint& point, const QColor& colour) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            const QImage image = view_->grab().toImage();
            if (image.rect().contains(point) && SameColour(image.pixelColor(point), colour)) {
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    static QWebEngineProfile* profile_;
    static QWebEngineProfile* noFileAccessProfile_;
    std::unique_ptr<QWebEngineView> view_;
};

QWebEngineProfile* HelpBrowserTest::profile_ = nullptr;
QWebEngineProfile* HelpBrowserTest::noFileAccessProfile_ = nullptr;

TEST_F(HelpBrowserTest, InstallingTwiceKeepsOneHandler) {
    QWebEngineProfile profile;
    InstallHandler(&profile);
    const QWebEngineUrlSchemeHandler* handler = profile.urlSchemeHandler(SchemeName().toLatin1());
    ASSERT_NE(handler, nullptr);
    InstallHandler(&profile);
    EXPECT_EQ(profile.urlSchemeHandler(SchemeName().toLatin1()), handler);
    EXPECT_EQ(handler->parent(), &profile);
}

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
        EXPECT_EQ(Page()->title(), c.title);
        EXPECT_EQ(Page()->url().path(QUrl::FullyDecoded), c.file + c.topic);
    }
}

TEST_F(HelpBrowserTest, TopicUsesStylesheetAndImageFromOtherFolders) {
    for (QWebEngineProfile* profile : {profile_, noFileAccessProfile_}) {
        SCOPED_TRACE(profile == profile_ ? "default settings" : "no local file access");
        UseProfile(profile);
        ASSERT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
        EXPECT_TRUE(WaitForColour(QPoint(50, 50), test::kBlock));
        EXPECT_TRUE(WaitForColour(QPoint(300, 250), test::kBackground));
    }
}

TEST_F(HelpBrowserTest, FollowsLinksBetweenTopics) {
    ASSERT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
    EXPECT_EQ(LoadBy([&] { RunJavaScript(QStringLiteral("document.querySelector('a').click()")); }),
              true);
    EXPECT_EQ(Page()->title(), QStringLiteral("Second"));
    EXPECT_EQ(Page()->url().path(QUrl::FullyDecoded),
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

TEST_F(HelpBrowserTest, BrokenFilesAndMissingTopicsFailCleanly) {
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

    const QUrl cases[] = {
        UrlForFile(noDirectory),
        TopicAddress(noContent, QStringLiteral("/topics/start.htm")),
        TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/nope.htm")),
        TopicAddress(CompiledFixture().helpFile, QStringLiteral("/topics/")),
        UrlForFile(temp.filePath(QStringLiteral("missing.chm"))),
        UrlForFile(empty),
        UrlForFile(text),
        UrlForFile(folder),
        TopicAddress(folder, QStringLiteral("/topics/start.htm")),
    };
    for (const QUrl& url : cases) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_EQ(Load(url), false);
    }
    EXPECT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
    EXPECT_EQ(Page()->title(), QStringLiteral("Start"));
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
    ASSERT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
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

    ASSERT_EQ(Load(UrlForFile(CompiledFixture().helpFile)), true);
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
