#include "chm/help_reader.h"
#include "tests/chm/help_project.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace kelmora::chm {
namespace {

using namespace std::chrono_literals;
using protocol::Op;
using protocol::Result;
using test::CompiledFixture;

constexpr auto kTimeLimit = 300ms;

class HelpReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
        ASSERT_TRUE(temp_.isValid());
        fd_ = open(QFile::encodeName(CompiledFixture().helpFile).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override { close(fd_); }

    // A stand-in for the reader: a shell script with `body`.
    QString FakeReader(const char* name, const char* body) {
        const QString path = temp_.filePath(QString::fromLatin1(name));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir temp_;
    int fd_ = -1;
};

TEST_F(HelpReaderTest, TheRealReaderAnswers) {
    HelpReader reader(HelpReader::InstalledProgram(), kTimeLimit * 10);
    EXPECT_EQ(reader.Ask(fd_, Op::Probe, {}, 0).result, Result::Ok);
    const HelpReader::Answer css = reader.Ask(fd_, Op::Read, "/style/site.css", 1 << 20);
    EXPECT_FALSE(css.failed);
    EXPECT_EQ(css.result, Result::Ok);
    EXPECT_TRUE(css.data.contains("background"));
    EXPECT_EQ(reader.Ask(fd_, Op::Read, "/style/site.css", 4).result, Result::TooLarge);
    EXPECT_EQ(reader.Ask(fd_, Op::Read, "/nope.htm", 1 << 20).result, Result::Missing);
    EXPECT_EQ(reader.Starts(), 1);
}

TEST_F(HelpReaderTest, AFileThatIsNoHelpFileIsRefused) {
    HelpReader reader(HelpReader::InstalledProgram(), kTimeLimit * 10);
    const QString path = temp_.filePath(QStringLiteral("text.chm"));
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text, not a help file\n");
    text.close();
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(reader.Ask(fd, Op::Probe, {}, 0).result, Result::NotHelpFile);
    close(fd);
}

// A reader that dies or hangs fails the request it was given, within the time limit; the next
// request starts a fresh reader.
TEST_F(HelpReaderTest, AReaderThatDiesOrHangsFailsOnlyItsRequest) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"crashes", "kill -SEGV $$"},
        {"exits", "exit 0"},
        {"hangs", "exec sleep 600"},
        {"talks nonsense", "printf 'nonsense nonsense nonsense'; exec sleep 600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelpReader reader(FakeReader(c.name, c.body), kTimeLimit);
        for (int request = 1; request <= 2; ++request) {
            QElapsedTimer timer;
            timer.start();
            const HelpReader::Answer answer = reader.Ask(fd_, Op::Read, "/style/site.css", 1 << 20);
            EXPECT_TRUE(answer.failed);
            EXPECT_LT(timer.elapsed(), 5000);
            EXPECT_EQ(reader.Starts(), request);
        }
    }
}

TEST_F(HelpReaderTest, AMissingReaderFailsRequests) {
    HelpReader reader(temp_.filePath(QStringLiteral("no-such-reader")), kTimeLimit);
    EXPECT_TRUE(reader.Ask(fd_, Op::Probe, {}, 0).failed);
}

} // namespace
} // namespace kelmora::chm
