#include "chm/chm_archive.h"
#include "tests/chm/help_project.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace kelmora::chm {
namespace {

using test::CompiledFixture;
using Status = ChmArchive::Status;

class ChmArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
    }

    static QByteArray FixtureBytes(const QString& relativePath) {
        QFile file(QStringLiteral(KELMORA_CHM_FIXTURE_DIR "/") + relativePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ChmArchiveTest, DefaultTopicIsTheStartPageNamedInTheFile) {
    const auto archive = ChmArchive::Open(CompiledFixture().helpFile);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->DefaultTopic(), "/topics/start.htm");
}

TEST_F(ChmArchiveTest, DefaultTopicFallsBackToTheFirstPageInDirectoryOrder) {
    const auto archive = ChmArchive::Open(CompiledFixture().noDefaultFile);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->DefaultTopic(), "/aaa-first.htm");
}

TEST_F(ChmArchiveTest, ReadsStoredObjectsWhole) {
    const auto archive = ChmArchive::Open(CompiledFixture().helpFile);
    ASSERT_NE(archive, nullptr);
    for (const char* path : {"style/site.css", "topics/über page.htm"}) {
        SCOPED_TRACE(path);
        const ChmArchive::Object object = archive->Read(QByteArray("/") + path);
        EXPECT_EQ(object.status, Status::Ok);
        EXPECT_EQ(object.data, FixtureBytes(QString::fromUtf8(path)));
    }
}

TEST_F(ChmArchiveTest, FoldersAndUnknownNamesAreMissing) {
    const auto archive = ChmArchive::Open(CompiledFixture().helpFile);
    ASSERT_NE(archive, nullptr);
    const QByteArray paths[] = {"/nope.htm", "/topics/",
                                "/topics",   "topics/start.htm",
                                "",          QByteArray("/topics/start.htm\0x", 19)};
    for (const QByteArray& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(archive->Read(path).status, Status::Missing);
    }
}

TEST_F(ChmArchiveTest, ListsTheStoredObjectsOnly) {
    const auto archive = ChmArchive::Open(CompiledFixture().helpFile);
    ASSERT_NE(archive, nullptr);
    const QList<QByteArray> listed = archive->List();
    for (const char* path : {"/aaa-first.htm", "/topics/start.htm", "/topics/über page.htm",
                             "/style/site.css", "/images/block.png", "/toc.hhc"}) {
        EXPECT_TRUE(listed.contains(path)) << path;
    }
    for (const QByteArray& path : listed) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(path.startsWith('/') && !path.endsWith('/'));
        EXPECT_FALSE(path.startsWith("/#") || path.startsWith("/$") || path.startsWith("::"));
        EXPECT_EQ(archive->Read(path).status, Status::Ok);
    }
}

// Broken copies of the help file either do not open or fail to give up their topics.
TEST_F(ChmArchiveTest, BrokenFilesFailCleanly) {
    QFile original(CompiledFixture().helpFile);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    struct Case {
        const char* name;
        QByteArray content;
        std::optional<Status> startTopic; // empty when the file should not open at all
    };
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"garbage", QByteArray(4096, '\x5a'), std::nullopt},
        {"headers only", bytes.left(100), std::nullopt},
        {"directory cut off", bytes.left(4000), std::nullopt},
        {"content cut off", bytes.left(bytes.size() - 100), Status::Corrupt},
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.filePath(QString::fromLatin1(c.name) + QStringLiteral(".chm"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();

        const auto archive = ChmArchive::Open(path);
        ASSERT_EQ(archive != nullptr, c.startTopic.has_value());
        if (archive) {
            EXPECT_EQ(archive->Read("/topics/start.htm").status, *c.startTopic);
            for (const QByteArray& path : archive->List()) {
                archive->Read(path);
            }
        }
    }
}

// Opening a pipe would block, and the reader gets only regular files.
TEST_F(ChmArchiveTest, OpensOnlyRegularFiles) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.filePath(QStringLiteral("folder.chm"));
    const QString pipe = temp.filePath(QStringLiteral("pipe.chm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {folder, pipe, temp.filePath(QStringLiteral("missing.chm"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(ChmArchive::Open(path), nullptr);
    }
}

} // namespace
} // namespace kelmora::chm
