// Which local pages the guard may parse without watching for frames: the verdict on a page's
// bytes, and on the file an address leads to.
#include "tests/support/temp_folder.h"
#include "vcl/browser/frame_verdict.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace vcl;

namespace {

struct SourceCase {
    const char* what;
    QByteArray source;
    bool makesNoFrames;
};

} // namespace

TEST(FrameVerdict, OnlySourcesThatCannotMakeAFrameGoUnwatched) {
    const SourceCase cases[] = {
        {"empty", "", true},
        {"plain page", "<html><body><table><tr><td>x</td></tr></table></body></html>", true},
        {"words and escaped markup", "iframes, objects &lt;iframe src=a.htm&gt; embed", true},
        {"a frame made by script", "<script>document.createElement('iframe')</script>", true},
        {"a tag cut by a write", "<script>document.write('<ifr' + 'ame src=a.htm>')</script>",
         true},
        {"'<' and a space", "< iframe src=a.htm>", true},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF<p>x</p>", true},
        {"Shift_JIS text", "<p>\x82\xA0\x82\xA2</p>", true},
        {"iframe", "<iframe src=a.htm></iframe>", false},
        {"iframe in mixed case", "<IfRaMe src=a.htm>", false},
        {"frameset", "<frameset><frame src=a.htm></frameset>", false},
        {"object", "<object data=a.htm></object>", false},
        {"embed after a newline", "<p>x<embed\nsrc=a.htm>", false},
        {"portal", "<portal src=a.htm>", false},
        {"applet", "<applet code=x>", false},
        {"template, which can be a shadow root", "<div><template shadowroot=closed><a>x</a>",
         false},
        {"a name that holds a word", "<x-frame-holder></x-frame-holder>", false},
        {"foreignObject", "<svg><foreignObject></foreignObject></svg>", false},
        {"an end tag", "<p>x</iframe>", false},
        {"'<' inside a name", "<a<iframe src=a.htm>", false},
        {"a name cut off by the end", "<p>x</p><ifr", false},
        {"'<' at the end", "<p>x</p><", false},
        {"a NUL byte", QByteArray("<p>a\0b</p>", 10), false},
        {"UTF-16 without a mark", QByteArray("<\0p\0>\0", 6), false},
        {"UTF-16 mark, little end first", "\xFF\xFEx", false},
        {"UTF-16 mark, big end first", "\xFE\xFFx", false},
        {"ISO-2022-JP escape", "<p>\x1B$B$\"\x1B(B</p>", false},
        {"many names run to the end", QByteArray(400000, '<').replace("<", "<a"), false},
        {"at the cap", QByteArray(kFrameVerdictCap, 'a'), true},
        {"past the cap", QByteArray(kFrameVerdictCap + 1, 'a'), false},
    };
    for (const SourceCase& c : cases)
        EXPECT_EQ(SourceMakesNoFrames(c.source), c.makesNoFrames) << c.what;
}

TEST(FrameVerdict, OnlyPagesReadAsHtmlFromRegularFilesGoUnwatched) {
    testing_support::TTempFolder dir;
    const std::string plain = "<p>x</p>";
    dir.Touch("plain.htm", plain);
    dir.Touch("PLAIN.HTML", plain);
    dir.Touch("plain.shtml", plain);
    dir.Touch("framed.html", "<iframe src=plain.htm></iframe>");
    dir.Touch("page.xhtml", plain);
    dir.Touch("page.svg", plain);
    dir.Touch("page.mht", plain);
    dir.Touch("page", plain);
    dir.Touch("large.htm", std::string(kFrameVerdictCap + 1, 'a'));
    dir.MakeFolder("folder.htm");
    namespace fs = std::filesystem;
    fs::create_symlink(dir.Path() + "/page.xhtml", dir.Path() + "/to-xhtml.htm");
    fs::create_symlink(dir.Path() + "/plain.htm", dir.Path() + "/to-plain.htm");
    fs::create_symlink(dir.Path() + "/plain.htm", dir.Path() + "/to-plain.xhtml");
    const auto file = [&](const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString(dir.Path() + "/" + name));
    };
    const struct {
        QUrl url;
        bool makesNoFrames;
    } cases[] = {
        {file("plain.htm"), true},
        {file("PLAIN.HTML"), true},
        {file("plain.shtml"), true},
        {file("to-plain.htm"), true},
        {QUrl(file("plain.htm").toString() + "?x=1#part"), true},
        {file("framed.html"), false},
        {file("page.xhtml"), false},
        {file("page.svg"), false},
        {file("page.mht"), false},
        {file("page"), false},
        {file("large.htm"), false},
        {file("folder.htm"), false},
        {file("to-xhtml.htm"), false},
        {file("to-plain.xhtml"), false},
        {file("missing.htm"), false},
        {QUrl("file://host" + file("plain.htm").path()), false},
        {QUrl("http://127.0.0.1/plain.htm"), false},
        {QUrl("about:blank"), false},
    };
    // The files were all written just now: these cases look at them as they will be later.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    for (const auto& c : cases)
        EXPECT_EQ(PageFileMakesNoFrames(c.url, later), c.makesNoFrames)
            << c.url.toString().toStdString();
}

TEST(FrameVerdict, AFileIsQuietSomeSecondsAfterItsLastChange) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        const char* what;
        QDateTime changed;
        bool quiet;
    } cases[] = {
        {"changed long ago", now.addDays(-400), true},
        {"changed just as long ago as needed", now.addMSecs(-kQuietFileMs), true},
        {"changed a moment less than that", now.addMSecs(-kQuietFileMs + 1), false},
        {"changed now", now, false},
        {"changed in the future", now.addSecs(60), false},
        {"change time not known", QDateTime(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuietSince(c.changed, now), c.quiet) << c.what;
}

// A file another program writes is read by the engine a moment after the verdict: one changed
// a moment ago may change again in between, whether its contents or its entry changed.
TEST(FrameVerdict, AFileChangedAMomentAgoIsWatched) {
    testing_support::TTempFolder dir;
    const QString fresh = QString::fromStdString(dir.Touch("fresh.htm", "<p>x</p>"));
    // A copy that keeps its source's time, or a file moved into place, is new by its entry.
    const QString kept = QString::fromStdString(dir.Touch("kept.htm", "<p>x</p>"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-30),
                                     QFileDevice::FileModificationTime));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime later = now.addMSecs(kQuietFileMs + 1000);
    const struct {
        QString path;
        QDateTime at;
        bool makesNoFrames;
    } cases[] = {
        {fresh, now, false},
        {kept, now, false},
        {fresh, later, true},
        {kept, later, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageFileMakesNoFrames(QUrl::fromLocalFile(c.path), c.at), c.makesNoFrames)
            << c.path.toStdString() << " at " << c.at.toString(Qt::ISODateWithMs).toStdString();
}
