#include "vcl/graphics.h"

#include "vcl/opentype.h"
#include "vcl/qtext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace vcl {

namespace {

constexpr char FirstPlain = ' ', LastPlain = '~';

int roundedUp(qreal width) {
    // Rounded up, so that a line measured this many pixels wide is drawn whole in them.
    return static_cast<int>(std::ceil(width));
}

// Tables by which a font can make a glyph's advance depend on its neighbours without
// GSUB or GPOS: the old kerning table and the tables of the other layout model.
constexpr const char* ContextTables[] = {"kern", "kerx", "morx", "mort", "trak"};

} // namespace

// The advances of the printable ASCII characters in a font in which a run of them is laid
// out glyph by glyph: each character has its own glyph in the font itself (no fallback
// font), no substitution or positioning lookup can start at any of those glyphs, no other
// table kerns or tracks them, and the font adds no spacing of its own. In such a font a text
// of these characters is exactly as wide as its characters' advances added up; in any other
// font, or for a text with any other character, there is no bound and the text is measured.
class PlainAdvances {
public:
    explicit PlainAdvances(const QFont& font) : font_(font) {
        usable_ = layoutIsPlain();
        if (!usable_)
            return;
        // Each advance is measured as a one-character text, the way a line is measured, and
        // a line of all of them must come to their sum.
        const QFontMetricsF metrics(font_);
        QString all;
        qreal sum = 0;
        for (char c = FirstPlain; c <= LastPlain; ++c) {
            advance_[index(c)] = metrics.horizontalAdvance(QString(QChar(c)));
            sum += advance_[index(c)];
            all += QChar(c);
        }
        usable_ = metrics.horizontalAdvance(all) == sum;
    }

    const QFont& Font() const { return font_; }

    // The width of a text of printable ASCII characters; none for any other text.
    std::optional<qreal> Width(std::string_view text) const {
        if (!usable_)
            return std::nullopt;
        qreal width = 0;
        for (char c : text) {
            if (c < FirstPlain || c > LastPlain)
                return std::nullopt;
            width += advance_[index(c)];
        }
        return width;
    }

private:
    static std::size_t index(char c) { return static_cast<std::size_t>(c - FirstPlain); }

    bool layoutIsPlain() const {
        if (font_.letterSpacing() != 0 || font_.wordSpacing() != 0 ||
            font_.capitalization() != QFont::MixedCase)
            return false;
        const QRawFont raw = QRawFont::fromFont(font_);
        if (!raw.isValid())
            return false;
        for (const char* tag : ContextTables)
            if (!raw.fontTable(tag).isEmpty())
                return false;
        QString all;
        for (char c = FirstPlain; c <= LastPlain; ++c)
            all += QChar(c);
        const QList<quint32> indexes = raw.glyphIndexesForString(all);
        if (indexes.size() != all.size() || indexes.contains(0u))
            return false;
        const std::vector<std::uint32_t> glyphs(indexes.begin(), indexes.end());
        return !AnyLookupCanStartAt(raw.fontTable("GSUB"), LayoutTable::Substitution, glyphs) &&
               !AnyLookupCanStartAt(raw.fontTable("GPOS"), LayoutTable::Positioning, glyphs);
    }

    QFont font_;
    bool usable_ = false;
    std::array<qreal, LastPlain - FirstPlain + 1> advance_{};
};

TCanvas::TCanvas(QWidget* surface) : surface_(surface) {}

TCanvas::~TCanvas() = default;

int TCanvas::TextWidth(const std::string& s) const {
    return roundedUp(QFontMetricsF(surface_->font()).horizontalAdvance(ShownText(s)));
}

int TCanvas::WidestTextWidth(const std::vector<std::string>& texts) const {
    const QFont& font = surface_->font();
    if (!advances_ || advances_->Font() != font)
        advances_ = std::make_unique<PlainAdvances>(font);
    const QFontMetricsF metrics(font);
    auto measure = [&](const std::string& text) {
        return roundedUp(metrics.horizontalAdvance(ShownText(text)));
    };
    // A text the advances give a width for is drawn no wider than that (here exactly as
    // wide), so those texts are measured widest first and only while one of them can still
    // be wider than the widest measured; every other text is measured.
    int widest = 0;
    std::vector<std::pair<int, std::size_t>> bounded;
    bounded.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (const std::optional<qreal> width = advances_->Width(texts[i]))
            bounded.emplace_back(roundedUp(*width), i);
        else
            widest = std::max(widest, measure(texts[i]));
    }
    std::sort(bounded.begin(), bounded.end(), std::greater<>());
    for (const auto& [bound, i] : bounded) {
        if (bound <= widest)
            break;
        widest = std::max(widest, measure(texts[i]));
    }
    return widest;
}

} // namespace vcl
