// A search's panel made in pieces while the help file's topics are read: the panel saying that
// it searches, the count of topics read, the hits; and a search the user stopped.
#include "chm/chm_archive.h"
#include "chm/help_book.h"
#include "chm/help_viewer.h"
#include "tests/chm/help_project.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace kelmora::chm {
namespace {

using test::CompiledFixture;

class RecordingSink : public PageSink {
public:
    // Stops reading once this many pieces are written (never with -1).
    explicit RecordingSink(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void Write(const QByteArray& piece) override { pieces.append(piece); }
    bool Stopped() const override { return stopAfter_ >= 0 && pieces.size() >= stopAfter_; }
    // The counts the progress pieces told, as "read/total".
    QStringList Counts() const {
        static const QRegularExpression told(QStringLiteral("searchProgress\\((\\d+), (\\d+)\\)"));
        QStringList counts;
        for (const QByteArray& piece : pieces) {
            const QRegularExpressionMatch m = told.match(QString::fromUtf8(piece));
            if (m.hasMatch()) {
                counts << m.captured(1) + QLatin1Char('/') + m.captured(2);
            }
        }
        return counts;
    }
    QList<QByteArray> pieces;

private:
    int stopAfter_;
};

class SearchStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
        ClearTopicTextCache();
        native_ = QFile::encodeName(CompiledFixture().bookFile);
        archive_ = ChmArchive::OpenNative(native_);
        ASSERT_TRUE(archive_);
    }
    void TearDown() override { ClearTopicTextCache(); }
    QByteArray Search(const QString& words, PageSink* sink) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("panel"), QStringLiteral("search"));
        query.addQueryItem(QStringLiteral("q"), words);
        return FilePage(*archive_, native_, query, sink);
    }
    QByteArray native_;
    std::unique_ptr<ChmArchive> archive_;
};

TEST_F(SearchStreamTest, TheFirstSearchTellsTheTopicsReadThenItsHits) {
    RecordingSink sink;
    EXPECT_TRUE(Search(QStringLiteral("印刷"), &sink).isEmpty()) << "all of it went to the sink";
    ASSERT_GE(sink.pieces.size(), 3);
    EXPECT_TRUE(sink.pieces.front().contains("\"searching\":true"));
    EXPECT_FALSE(sink.pieces.front().contains("</html>"));
    // One count a topic in a small file, up to all of them.
    const QStringList counts = sink.Counts();
    ASSERT_FALSE(counts.isEmpty());
    const QString total = counts.back().section(QLatin1Char('/'), 1);
    EXPECT_EQ(counts.back(), total + QLatin1Char('/') + total);
    EXPECT_EQ(counts.size(), total.toInt());
    EXPECT_EQ(counts.front(), QStringLiteral("1/") + total);
    EXPECT_TRUE(sink.pieces.back().contains("searchDone()"));
    EXPECT_TRUE(sink.pieces.back().contains("\"found\":2"));
    EXPECT_TRUE(sink.pieces.back().endsWith("</body></html>"));

    // The file's topics are held now: the next search tells no counts, and without a sink the
    // page comes whole with the same hits.
    RecordingSink again;
    Search(QStringLiteral("印刷"), &again);
    EXPECT_TRUE(again.Counts().isEmpty());
    EXPECT_EQ(again.pieces.size(), 2);
    const QByteArray whole = Search(QStringLiteral("印刷"), nullptr);
    EXPECT_TRUE(whole.contains("\"found\":2"));
    EXPECT_TRUE(whole.endsWith("</body></html>"));
}

TEST_F(SearchStreamTest, AStoppedSearchEndsItsPageAndHoldsNothing) {
    RecordingSink stopped(2);
    Search(QStringLiteral("印刷"), &stopped);
    EXPECT_EQ(stopped.pieces.size(), 2);
    EXPECT_FALSE(stopped.pieces.back().contains("searchDone()"));
    // Nothing of the stopped reading was kept: the next search reads every topic again.
    RecordingSink next;
    Search(QStringLiteral("印刷"), &next);
    EXPECT_FALSE(next.Counts().isEmpty());
    EXPECT_TRUE(next.pieces.back().contains("\"found\":2"));
}

} // namespace
} // namespace kelmora::chm
