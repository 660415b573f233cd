// Text widths on a canvas: the widest of many texts, measured only where it can be the
// widest, comes out exactly as the widest measured one by one; and what a font's layout
// tables can do to a run of glyphs.
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/opentype.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vcl;

namespace {

int widestOneByOne(const TCanvas& canvas, const std::vector<std::string>& texts) {
    int widest = 0;
    for (const std::string& t : texts)
        widest = std::max(widest, canvas.TextWidth(t));
    return widest;
}

std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct FontCase {
    const char* family;
    int pixels;
};

} // namespace

// In the window font (laid out glyph by glyph) and in one that kerns, at both resolutions'
// sizes: narrow and wide letters, names with Japanese, with combining marks, with a
// character the font lacks, bytes that are not UTF-8, tabs and empty lines.
TEST(Canvas, TheWidestTextWidthIsTheGreatestTextWidthOfAll) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {""},
        {"page 00001.htm", "page 00002.htm", "------------------------------"},
        {"iiiiiiiiiiiiiiiiiiii.htm", "WWWWWW.htm", "mmmmmmm.htm", "a.htm"},
        {"short.htm", "日本語のページ.htm", "ページ.htm"},
        {"e\xcc\x81\xcc\x81\xcc\x81\xcc\x81.htm", "eeee.htm", "ffi fl.htm"},
        {"한국어 페이지.htm", "page.htm", "\xff\xfe bytes.htm", "tab\there.htm"},
        {"AVAVAVAVAV.htm", "To Ty Yo LT.htm", "-J-J-J-J-J-J.htm", "plain.htm"},
    };
    for (const FontCase f : {FontCase{WindowFontFamily, 15}, FontCase{WindowFontFamily, 19},
                             FontCase{"DejaVu Sans", 15}, FontCase{"DejaVu Sans", 19}}) {
        QWidget surface;
        QFont font(QString::fromUtf8(f.family));
        font.setPixelSize(f.pixels);
        surface.setFont(font);
        const TCanvas canvas(&surface);
        for (const auto& texts : lists) {
            SCOPED_TRACE(std::string(f.family) + " " + std::to_string(f.pixels) + "px, " +
                         (texts.empty() ? std::string("no texts") : texts.front()));
            EXPECT_EQ(canvas.WidestTextWidth(texts), widestOneByOne(canvas, texts));
        }
    }
}

// A font that kerns some pairs apart ("-J" in DejaVu Sans) draws a line wider than its
// characters' own advances add up to, so a line of wider letters that is drawn narrower must
// not hide it.
TEST(Canvas, ALineWidenedByKerningIsStillTheWidest) {
    QWidget surface;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    surface.setFont(font);
    if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QFontMetricsF metrics(font);
    auto advances = [&](const std::string& text) {
        qreal sum = 0;
        for (char c : text)
            sum += metrics.horizontalAdvance(QString(QChar(c)));
        return sum;
    };
    auto drawn = [&](const std::string& text) {
        return std::ceil(metrics.horizontalAdvance(QString::fromStdString(text)));
    };
    const std::string kerned = times("-J", 20);
    ASSERT_GT(drawn(kerned), std::ceil(advances(kerned)) + 4)
        << "the font no longer kerns these apart";
    // A line of plain letters whose advances add up to more than the kerned line's, and
    // that is drawn narrower than it, though no narrower than the kerned line's advances.
    std::string plain;
    for (int x = 0; plain.empty() && x < 60; ++x)
        for (int i = 0; plain.empty() && i < 10; ++i) {
            const std::string candidate = times("x", x) + times("i", i);
            if (advances(candidate) >= advances(kerned) &&
                drawn(candidate) >= std::ceil(advances(kerned)) && drawn(candidate) < drawn(kerned))
                plain = candidate;
        }
    ASSERT_FALSE(plain.empty());
    const TCanvas canvas(&surface);
    EXPECT_EQ(canvas.WidestTextWidth({plain, kerned}), canvas.TextWidth(kerned));
}

// The canvas follows its surface's font: a new size, and letter spacing, which widens a
// line of many narrow letters past one of fewer wide ones.
TEST(Canvas, TheWidestTextWidthFollowsAChangeOfFont) {
    QWidget surface;
    const TCanvas canvas(&surface);
    const std::vector<std::string> texts = {"WWWWWW.htm", "iiiiiiiiiiiiii.htm"};
    QFont font(QString::fromUtf8(WindowFontFamily));
    for (const auto& [pixels, spacing] : {std::pair{15, 0}, {30, 0}, {15, 12}, {15, 0}}) {
        SCOPED_TRACE(std::to_string(pixels) + "px, spacing " + std::to_string(spacing));
        font.setPixelSize(pixels);
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        surface.setFont(font);
        EXPECT_EQ(canvas.WidestTextWidth(texts), widestOneByOne(canvas, texts));
    }
    font.setLetterSpacing(QFont::AbsoluteSpacing, 12);
    surface.setFont(font);
    EXPECT_EQ(canvas.WidestTextWidth(texts), canvas.TextWidth(texts[1]));
}

namespace {

// A small GSUB or GPOS table: header, an empty script and feature list, one lookup per
// entry of `lookups` with the given type and one subtable given as bytes (offsets inside a
// subtable count from its start).
QByteArray layoutTable(const std::vector<std::pair<int, QByteArray>>& lookups) {
    auto u16 = [](QByteArray& b, int v) {
        b.append(char(v >> 8 & 0xFF));
        b.append(char(v & 0xFF));
    };
    QByteArray t;
    u16(t, 1), u16(t, 0), u16(t, 10), u16(t, 12), u16(t, 14); // version, lists
    u16(t, 0), u16(t, 0);                                     // no scripts, no features
    // The lookup list: its count, then offsets from its start at 14.
    QByteArray list;
    u16(list, int(lookups.size()));
    int at = 2 + 2 * int(lookups.size());
    QByteArray bodies;
    for (const auto& [type, subtable] : lookups) {
        u16(list, at + bodies.size());
        QByteArray lookup;
        u16(lookup, type), u16(lookup, 0), u16(lookup, 1), u16(lookup, 8);
        lookup += subtable;
        bodies += lookup;
    }
    return t + list + bodies;
}

QByteArray bytes(std::initializer_list<int> words) {
    QByteArray b;
    for (int w : words) {
        b.append(char(w >> 8 & 0xFF));
        b.append(char(w & 0xFF));
    }
    return b;
}

} // namespace

TEST(LayoutTables, ALookupStartsOnlyAtAGlyphItsFirstCoverageHolds) {
    // Single substitution, coverage format 1 holding glyphs 5 and 9.
    const QByteArray single = bytes({1, 6, 0, /*coverage*/ 1, 2, 5, 9});
    // Ligature, coverage format 2 holding the range 10 to 20.
    const QByteArray ligature = bytes({1, 6, 0, /*coverage*/ 2, 1, 10, 20, 0});
    // An extension holding the ligature subtable above at offset 8.
    const QByteArray extension = bytes({1, 4, 0, 8}) + ligature;
    // Chained context format 3: backtrack coverage holds 3, input coverage holds 4.
    const QByteArray chained =
        bytes({3, 1, 14, 1, 20, 0, 0, /*backtrack*/ 1, 1, 3, /*input*/ 1, 1, 4});
    // Pair adjustment, coverage format 1 holding glyph 8.
    const QByteArray pair = bytes({1, 18, 0, 0, 0, 0, 0, 0, 0, /*coverage*/ 1, 1, 8});
    struct Case {
        const char* what;
        QByteArray table;
        LayoutTable kind;
        std::vector<std::uint32_t> glyphs;
        bool canStart;
    } cases[] = {
        {"no table", {}, LayoutTable::Substitution, {5}, false},
        {"single, a listed glyph",
         layoutTable({{1, single}}),
         LayoutTable::Substitution,
         {1, 9},
         true},
        {"single, other glyphs",
         layoutTable({{1, single}}),
         LayoutTable::Substitution,
         {1, 6, 10},
         false},
        {"ligature, inside the range",
         layoutTable({{4, ligature}}),
         LayoutTable::Substitution,
         {15},
         true},
        {"ligature, around the range",
         layoutTable({{4, ligature}}),
         LayoutTable::Substitution,
         {9, 21},
         false},
        {"extension", layoutTable({{7, extension}}), LayoutTable::Substitution, {20}, true},
        {"extension, other glyphs",
         layoutTable({{7, extension}}),
         LayoutTable::Substitution,
         {21},
         false},
        {"chained, the input glyph",
         layoutTable({{6, chained}}),
         LayoutTable::Substitution,
         {4},
         true},
        {"chained, only the backtrack glyph",
         layoutTable({{6, chained}}),
         LayoutTable::Substitution,
         {3},
         false},
        {"second lookup",
         layoutTable({{1, single}, {4, ligature}}),
         LayoutTable::Substitution,
         {11},
         true},
        {"pair adjustment", layoutTable({{2, pair}}), LayoutTable::Positioning, {8}, true},
        {"pair adjustment, other glyphs",
         layoutTable({{2, pair}}),
         LayoutTable::Positioning,
         {7, 9},
         false},
        {"a type the table has not",
         layoutTable({{9, single}}),
         LayoutTable::Substitution,
         {1},
         true},
        {"cut short", layoutTable({{1, single}}).left(30), LayoutTable::Substitution, {1}, true},
        {"another version",
         bytes({2, 0, 10, 12, 14, 0, 0, 0}),
         LayoutTable::Substitution,
         {1},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnyLookupCanStartAt(c.table, c.kind, c.glyphs), c.canStart) << c.what;
}

// The window font's substitutions (composition and vertical forms) never start at a
// printable ASCII glyph; the kerning of DejaVu Sans does.
TEST(LayoutTables, TheInstalledFontsTablesAreReadAsTheyAre) {
    QString ascii;
    for (char c = ' '; c <= '~'; ++c)
        ascii += QChar(c);
    struct Case {
        const char* family;
        const char* installed;
        bool substitutes, positions;
    } cases[] = {{WindowFontFamily, "IPAPGothic", false, false},
                 {"DejaVu Sans", "DejaVu Sans", true, true}};
    for (const Case& c : cases) {
        QFont font(QString::fromUtf8(c.family));
        font.setPixelSize(15);
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.familyName().compare(QString::fromUtf8(c.installed), Qt::CaseInsensitive) != 0) {
            ADD_FAILURE() << c.installed << " is not installed";
            continue;
        }
        const QList<quint32> indexes = raw.glyphIndexesForString(ascii);
        const std::vector<std::uint32_t> glyphs(indexes.begin(), indexes.end());
        EXPECT_EQ(AnyLookupCanStartAt(raw.fontTable("GSUB"), LayoutTable::Substitution, glyphs),
                  c.substitutes)
            << c.installed;
        EXPECT_EQ(AnyLookupCanStartAt(raw.fontTable("GPOS"), LayoutTable::Positioning, glyphs),
                  c.positions)
            << c.installed;
    }
}
