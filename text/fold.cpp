#include "text/fold.h"

#include <QStringList>

#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kelmora::text {
namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Characters of blocks whose letters combine with the ones before them without being marks
// (Hangul jamo, vowel signs of Indic and Myanmar scripts, Balinese).
bool inComposingBlock(char32_t cp) {
    return (cp >= 0x0900 && cp <= 0x0DFF) || (cp >= 0x1000 && cp <= 0x11FF) ||
           (cp >= 0x1B00 && cp <= 0x1B7F) || (cp >= 0x3130 && cp <= 0x318F) ||
           (cp >= 0xA960 && cp <= 0xA97F) || (cp >= 0xD7B0 && cp <= 0xD7FF);
}

// The characters of the Basic Multilingual Plane that fold to themselves whatever stands
// beside them: NFKC and case folding leave them as they are and they compose with nothing
// before them. Worked out once, from Qt's own folding.
const std::bitset<0x10000>& Unchanged() {
    static const std::unique_ptr<std::bitset<0x10000>> unchanged = [] {
        auto bits = std::make_unique<std::bitset<0x10000>>();
        for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
            if ((cp >= 0xD800 && cp <= 0xDFFF) || inComposingBlock(cp))
                continue;
            const QChar c(static_cast<char16_t>(cp));
            if (c.combiningClass() != 0)
                continue;
            const QString one(c);
            if (Folded(one) == one)
                bits->set(cp);
        }
        return bits;
    }();
    return *unchanged;
}

} // namespace

QString Folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

std::string FoldedUtf8(std::string_view text) {
    const std::bitset<0x10000>& unchanged = Unchanged();
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // ASCII and the characters that fold to themselves keep their length; only words that
    // take the slow way may grow the text.
    std::string out(n, '\0');
    size_t o = 0;
    // Where the text after the last word that took the slow way begins, in both strings.
    size_t plainFrom = 0;
    size_t i = 0;
    auto slowWord = [&](size_t at) {
        // The word holding `at`: from the white space before it (or where the text was last
        // folded the slow way) to the white space after it.
        size_t start = at;
        while (start > plainFrom && !isAsciiSpace(text[start - 1]))
            --start;
        size_t end = at;
        while (end < n && !isAsciiSpace(text[end]))
            ++end;
        o -= at - start;
        const std::string_view word = text.substr(start, end - start);
        const std::string folded =
            Folded(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())))
                .toStdString();
        if (o + folded.size() + (n - end) > out.size())
            out.resize(o + folded.size() + (n - end));
        std::memcpy(out.data() + o, folded.data(), folded.size());
        o += folded.size();
        i = plainFrom = end;
    };
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & (0x80 * ones)) == 0) {
                const std::uint64_t fromA = w + (0x80 - 'A') * ones;
                const std::uint64_t pastZ = w + (0x7F - 'Z') * ones;
                w |= (fromA & ~pastZ & (0x80 * ones)) >> 2;
                std::memcpy(out.data() + o, &w, 8);
                o += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            out[o++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            continue;
        }
        // U+4000 to U+9FFF, the bulk of CJK ideographs, all fold to themselves.
        if (c >= 0xE4 && c <= 0xE9 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
            (p[i + 2] & 0xC0) == 0x80) {
            std::memcpy(out.data() + o, p + i, 3);
            o += 3;
            i += 3;
            continue;
        }
        char32_t cp = 0;
        size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            cp = (char32_t(c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80) {
            cp = (char32_t(c & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            length = cp < 0x800 ? 0 : 3;
        }
        if (length == 0 || !unchanged.test(cp)) {
            slowWord(i);
            continue;
        }
        std::memcpy(out.data() + o, p + i, length);
        o += length;
        i += length;
    }
    out.resize(o);
    return out;
}

std::vector<std::string> SearchWords(const QString& words) {
    std::vector<std::string> wanted;
    for (const QString& word :
         Folded(words).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        wanted.push_back(word.toStdString());
    return wanted;
}

bool HoldsAll(std::string_view folded, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (folded.find(word) == std::string_view::npos)
            return false;
    return !words.empty();
}

} // namespace kelmora::text
