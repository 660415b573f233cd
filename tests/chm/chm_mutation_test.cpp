#include "chm/chm_archive.h"
#include "chm/chm_scheme.h"
#include "chm/chm_url.h"
#include "chm/help_reader.h"
#include "tests/chm/help_mutants.h"
#include "tests/chm/help_project.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kelmora::chm {
namespace {

using test::CompiledFixture;
using test::MakeMutants;
using test::Mutant;

// How long one page of a damaged file may take: its topic, stylesheet and image are three
// requests, each within the reader's time limit, with room for a slow machine.
constexpr int kPageWatchdogMs = 30000;
constexpr int kMutants = 300;
// The engine takes some 50 to 150 ms a page; it is shown the first of them.
constexpr size_t kShownMutants = 200;
constexpr quint32 kSeed = 13;

QByteArray FixtureFile() {
    QFile file(CompiledFixture().helpFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteMutant(const QTemporaryDir& temp, int index, const Mutant& mutant) {
    // A file of its own for each: the reader knows open files by their identity on disk.
    const QString path = temp.filePath(QStringLiteral("mutant-%1.chm").arg(index));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(mutant.bytes) != mutant.bytes.size()) {
        return {};
    }
    return path;
}

class HelpMutationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
        ASSERT_TRUE(temp_.isValid());
        mutants_ = MakeMutants(FixtureFile(), kMutants, kSeed);
    }

    QTemporaryDir temp_;
    std::vector<Mutant> mutants_;
};

// Every damaged copy either does not open or gives up what it can of its objects; each
// request comes back, and the program goes on.
TEST_F(HelpMutationTest, ArchiveRequestsOnDamagedFilesAllComeBack) {
    std::map<QString, int> opened;
    for (size_t i = 0; i < mutants_.size(); ++i) {
        const Mutant& mutant = mutants_[i];
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(mutant.kind).arg(mutant.offset).toStdString());
        const QString path = WriteMutant(temp_, int(i), mutant);
        ASSERT_FALSE(path.isEmpty());
        const auto archive = ChmArchive::Open(path);
        if (!archive) {
            continue;
        }
        ++opened[mutant.kind];
        archive->DefaultTopic();
        for (const QByteArray& object : archive->List()) {
            archive->Read(object);
        }
    }
    // The intact file still reads after all of them.
    const auto intact = ChmArchive::Open(CompiledFixture().helpFile);
    ASSERT_NE(intact, nullptr);
    EXPECT_EQ(intact->DefaultTopic(), "/topics/start.htm");
    for (const auto& [kind, count] : opened) {
        RecordProperty(kind.toStdString(), count);
    }
}

// Shown in the real engine, every damaged copy ends as a page or an error page within its
// time limit, and the intact file shows its start page afterwards.
TEST_F(HelpMutationTest, DamagedFilesEndAsPagesOrErrorPages) {
    QWebEngineProfile profile;
    InstallHandler(&profile);
    auto page = std::make_unique<QWebEnginePage>(&profile);
    int pages = 0;
    int errorPages = 0;
    for (size_t i = 0; i < kShownMutants; ++i) {
        const Mutant& mutant = mutants_[i];
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(mutant.kind).arg(mutant.offset).toStdString());
        const QString path = WriteMutant(temp_, int(i), mutant);
        ASSERT_FALSE(path.isEmpty());
        QSignalSpy finished(page.get(), &QWebEnginePage::loadFinished);
        page->load(UrlForFile(path));
        ASSERT_TRUE(finished.wait(kPageWatchdogMs));
        (finished.first().first().toBool() ? pages : errorPages) += 1;
    }
    RecordProperty("pages", pages);
    RecordProperty("error pages", errorPages);
    QSignalSpy finished(page.get(), &QWebEnginePage::loadFinished);
    page->load(UrlForFile(CompiledFixture().helpFile));
    ASSERT_TRUE(finished.wait(kPageWatchdogMs));
    EXPECT_TRUE(finished.first().first().toBool());
    // The viewer takes the title of the topic it shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->title() == u"Start"; }, kPageWatchdogMs))
        << page->title().toStdString();
}

// A reader that hangs or dies fails the help page it was asked for, within its time limit;
// other pages load meanwhile, and the next reader serves the file again.
TEST_F(HelpMutationTest, AReaderThatHangsOrDiesCostsOnePage) {
    const QString local = temp_.filePath(QStringLiteral("local.htm"));
    {
        QFile page(local);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>local</title></head><body>local</body></html>");
    }
    QWebEngineProfile profile;
    InstallHandler(&profile);
    QWebEnginePage help(&profile);
    QWebEnginePage other(&profile);
    for (const char* body : {"exec sleep 600", "kill -SEGV $$"}) {
        SCOPED_TRACE(body);
        const QString script = temp_.filePath(QStringLiteral("reader.sh"));
        {
            QFile reader(script);
            ASSERT_TRUE(reader.open(QIODevice::WriteOnly));
            reader.write(QByteArray("#!/bin/sh\n") + body + "\n");
            reader.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        {
            kelmora::ScopedOverride<HelpReader> broken(
                Readers, std::make_unique<HelpReader>(script, std::chrono::milliseconds(500)));
            QSignalSpy helpDone(&help, &QWebEnginePage::loadFinished);
            QSignalSpy otherDone(&other, &QWebEnginePage::loadFinished);
            help.load(UrlForFile(CompiledFixture().helpFile));
            other.load(QUrl::fromLocalFile(local));
            ASSERT_TRUE(otherDone.wait(kPageWatchdogMs));
            EXPECT_EQ(other.title(), QStringLiteral("local"));
            ASSERT_TRUE(helpDone.count() > 0 || helpDone.wait(kPageWatchdogMs));
            EXPECT_FALSE(help.url().path().endsWith(QStringLiteral("/topics/start.htm")));
        }
        QSignalSpy helpDone(&help, &QWebEnginePage::loadFinished);
        help.load(TopicUrl(CompiledFixture().helpFile, "/topics/start.htm"));
        ASSERT_TRUE(helpDone.wait(kPageWatchdogMs));
        EXPECT_EQ(help.title(), QStringLiteral("Start"));
    }
}

} // namespace
} // namespace kelmora::chm
