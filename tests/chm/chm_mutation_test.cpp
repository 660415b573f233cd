#include "chm/chm_archive.h"
#include "chm/chm_scheme.h"
#include "help_mutants.h"
#include "help_project.h"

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

} // namespace
} // namespace kelmora::chm
