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

// A little-endian number in a help file's bytes; 0 past the end.
std::uint64_t Number(const QByteArray& bytes, qsizetype at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | (at + i < bytes.size() ? std::uint8_t(bytes[at + i]) : 0);
    }
    return value;
}

void SetNumber(QByteArray* bytes, qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes->size(); ++i) {
        (*bytes)[at + i] = char(value >> (8 * i));
    }
}

// Where the directory header starts (the header's directory offset) and where its chunks do.
constexpr qsizetype kDirectoryOffset = 0x48;
constexpr qsizetype kChunksAfterDirectory = 0x54;

// chmcmd names the second listing chunk as the first when the directory needs several; every
// object of the first chunk (the names that sort first, the system data among them) must still
// be there.
TEST_F(ChmArchiveTest, ListsEveryObjectOfADirectoryOfSeveralChunks) {
    const test::ManyTopicsHelp& help = test::CompiledManyTopics();
    ASSERT_TRUE(help.error.isEmpty()) << qPrintable(help.error);
    QFile file(help.helpFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype directory = qsizetype(Number(bytes, kDirectoryOffset, 8));
    ASSERT_GE(Number(bytes, directory + 0x24, 4), 2u) << "the last listing chunk: too few chunks";

    const auto archive = ChmArchive::Open(help.helpFile);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->DefaultTopic(), "/t/p0.htm");
    const QList<QByteArray> listed = archive->List();
    for (int i = 0; i < help.topics; ++i) {
        const QByteArray path = QByteArray("/t/p") + QByteArray::number(i) + ".htm";
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(listed.contains(path));
        const ChmArchive::Object object = archive->Read(path);
        EXPECT_EQ(object.status, Status::Ok);
        EXPECT_EQ(object.data, test::ManyTopicsHelp::Topic(i));
    }
}

// The chain of listing chunks is the file's to state: damaged links end as a file that opens
// with what its header names (a reader that looped would be stopped and the file not open),
// damaged sizes and counts as a file that does not open.
TEST_F(ChmArchiveTest, DamagedListingChainsFailCleanly) {
    const test::ManyTopicsHelp& help = test::CompiledManyTopics();
    ASSERT_TRUE(help.error.isEmpty()) << qPrintable(help.error);
    QFile original(help.helpFile);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const qsizetype directory = qsizetype(Number(bytes, kDirectoryOffset, 8));
    const qsizetype chunkSize = qsizetype(Number(bytes, directory + 0x10, 4));
    const auto previousLink = [&](int chunk) {
        return directory + kChunksAfterDirectory + chunk * chunkSize + 0x0c;
    };
    struct Case {
        const char* name;
        qsizetype at;
        std::uint32_t value;
        bool opens;
    };
    const Case cases[] = {
        {"first chunk leads to itself", previousLink(0), 0, true},
        {"first chunk leads forward", previousLink(0), 2, true},
        {"second chunk leads to itself", previousLink(1), 1, true},
        {"second chunk leads past the end", previousLink(1), 0xfffffff0, true},
        {"chunk size zero", directory + 0x10, 0, false},
        {"chunk size huge", directory + 0x10, 0x7fffffff, false},
        {"first listing chunk past the count", directory + 0x20, 0xfffffff0, false},
        {"chunk count huge", directory + 0x2c, 0xffffffff, false},
        {"directory past the end", kDirectoryOffset, 0x7ffffff0, false},
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = bytes;
        SetNumber(&damaged, c.at, c.value);
        const QString path = temp.filePath(QString::fromLatin1(c.name) + QStringLiteral(".chm"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        const auto archive = ChmArchive::Open(path);
        ASSERT_EQ(archive != nullptr, c.opens);
        if (archive) {
            for (const QByteArray& object : archive->List()) {
                archive->Read(object);
            }
        }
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
