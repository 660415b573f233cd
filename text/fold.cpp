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

void appendLowerAscii(std::string& out, std::string_view ascii) {
    const size_t at = out.size();
    out.append(ascii);
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] + 32);
}

// Whether every character of a word that is not ASCII folds to itself; false for invalid
// UTF-8 and characters beyond the BMP, which the slow way handles.
bool foldsCharacterByCharacter(std::string_view word, const std::bitset<0x10000>& unchanged) {
    const auto* p = reinterpret_cast<const unsigned char*>(word.data());
    const size_t n = word.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            cp = (char32_t(c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80) {
            cp = (char32_t(c & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (cp < 0x800)
                return false;
            i += 3;
        } else {
            return false;
        }
        if (!unchanged.test(cp))
            return false;
    }
    return true;
}

bool isAscii(std::string_view word) {
    size_t i = 0;
    for (; i + 8 <= word.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, word.data() + i, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; i < word.size(); ++i)
        if (static_cast<unsigned char>(word[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

QString Folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

std::string FoldedUtf8(std::string_view text) {
    const std::bitset<0x10000>& unchanged = Unchanged();
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && !isAsciiSpace(text[j]))
            ++j;
        const std::string_view word = text.substr(i, j - i);
        if (isAscii(word) || foldsCharacterByCharacter(word, unchanged)) {
            appendLowerAscii(out, word);
        } else {
            const QString folded =
                Folded(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
            out += folded.toStdString();
        }
        if (j < text.size())
            out.push_back(text[j++]);
        i = j;
    }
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
