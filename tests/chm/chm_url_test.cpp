/*
 * Tests help addresses in both directions, building one from a file and a topic and finding the
 * file and topic in one, along with the check that decides whether a path is a help file at all.
 * That check runs on files created in a temporary folder. The address tests need the compiled
 * fixture, and a failure in SetUp keeps their bodies from running. Where an address should be
 * understood, it is encoded and parsed again first, so a character escaped wrongly comes back as a
 * different path or topic.
 */
#include "chm/chm_url.h"
#include "tests/chm/help_project.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelmora::chm {
namespace {

using test::CompiledFixture;

TEST(IsHelpFileTest, AcceptsOnlyRegularFilesWithEitherSpelling) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    // The files stay empty, so an expected true rests on name and file type, not on contents.
    // "help.Chm" exists as well, which leaves its mixed spelling as the reason it is refused.
    for (const char* name : {"help.chm", "HELP.CHM", "help.Chm"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.chm")));
    // The pipe has an accepted suffix, so its type decides. Opening a pipe to look inside could
    // block with no writer at the other end.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.chm"))).constData(), 0600),
              0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("help.chm")),
                            dir.filePath(QStringLiteral("link.chm"))));

    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"help.chm", true},     {"HELP.CHM", true},  {"help.Chm", false}, {"folder.chm", false},
        {"missing.chm", false}, {"pipe.chm", false}, {"link.chm", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsHelpFile(dir.filePath(QString::fromLatin1(c.name))), c.expected) << c.name;
    }
}

class HelpUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
    }
    // What comes back from the engine is the encoded form, parsed again.
    static QUrl Reparsed(const QUrl& url) { return QUrl::fromEncoded(url.toEncoded()); }
};

// The help file's folder is named "help #1 ?é %41.chm": every one of those characters must
// survive the trip through an address, and a folder named like a help file is not one.
TEST_F(HelpUrlTest, TopicAddressesLeadBackToFileAndTopic) {
    const QString file = CompiledFixture().helpFile;
    // An empty topic must come back empty. The "%2F" in the last one is three literal characters,
    // so its percent sign has to be escaped too, or it would return as a slash.
    for (const QByteArray& topic :
         {QByteArray(), QByteArray("/topics/start.htm"), QByteArray("/topics/über page.htm"),
          QByteArray("/odd ?name %2F.htm")}) {
        SCOPED_TRACE(topic.toStdString());
        const QUrl url = TopicUrl(file, topic);
        const QByteArray encoded = url.toEncoded();
        EXPECT_TRUE(encoded.startsWith("chm:/"));
        EXPECT_FALSE(encoded.contains('#') || encoded.contains('?') || encoded.contains(' '))
            << encoded.toStdString();

        const std::optional<HelpLocation> location = LocateTopic(Reparsed(url));
        ASSERT_TRUE(location.has_value());
        EXPECT_EQ(location->filePath, file);
        EXPECT_EQ(location->topic, topic);
    }
}

TEST_F(HelpUrlTest, FileAddressNamesTheDefaultTopic) {
    const QString file = CompiledFixture().helpFile;
    EXPECT_EQ(UrlForFile(file), TopicUrl(file, {}));
    QUrl withSlash = UrlForFile(file);
    // Decoded mode takes percent signs literally; otherwise the "%41" in the folder's name would
    // turn into "A".
    withSlash.setPath(withSlash.path(QUrl::FullyDecoded) + QLatin1Char('/'), QUrl::DecodedMode);
    // The same address with an empty authority, as in "chm:///abs/dir/help.chm".
    const QUrl emptyAuthority =
        QUrl::fromEncoded("chm://" + QUrl::toPercentEncoding(file, "/"), QUrl::StrictMode);
    for (const QUrl& url : {UrlForFile(file), withSlash, emptyAuthority}) {
        const std::optional<HelpLocation> location = LocateTopic(Reparsed(url));
        ASSERT_TRUE(location.has_value()) << url.toString().toStdString();
        EXPECT_TRUE(location->topic.isEmpty());
    }
}

TEST_F(HelpUrlTest, FragmentOfATopicStaysOutOfItsPath) {
    // The "#" in the topic argument starts a fragment, while the one in the folder's name belongs
    // to the path.
    const QUrl url = TopicUrl(CompiledFixture().helpFile, "/topics/start.htm#step 2");
    EXPECT_EQ(url.fragment(), QStringLiteral("step 2"));
    const std::optional<HelpLocation> location = LocateTopic(Reparsed(url));
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->topic, "/topics/start.htm");
}

TEST_F(HelpUrlTest, RejectsAddressesNamingNoHelpFile) {
    const QString file = CompiledFixture().helpFile;
    QUrl withHost = UrlForFile(file);
    withHost.setHost(QStringLiteral("example.org"));
    // The file: address and the one with a host both name the real help file, so scheme and host
    // alone must rule them out.
    const QUrl cases[] = {
        QUrl(QStringLiteral("chm:/etc/passwd")),
        QUrl(QStringLiteral("chm:relative/help.chm/a.htm")),
        QUrl::fromLocalFile(file),
        withHost,
        UrlForFile(CompiledFixture().folder),
        UrlForFile(CompiledFixture().folder + QStringLiteral("/missing.chm")),
    };
    for (const QUrl& url : cases) {
        EXPECT_FALSE(LocateTopic(url).has_value()) << url.toString().toStdString();
    }
}

} // namespace
} // namespace kelmora::chm
