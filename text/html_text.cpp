/*
 * Turns the bytes of an HTML page into text in two stages: first it settles the encoding, then it
 * strips the markup. ReadingOf weighs byte order mark, charset names and the bytes themselves, and
 * DecodeHtml and Utf8Html both follow its answer. VisibleTextUtf8 then works on UTF-8 bytes, so a
 * page in another encoding has to go through Utf8Html first. DecodeEntities and the tag stripper
 * share one reader of character references. Nothing is remembered between calls, and views handed
 * out stay tied to the buffers they were made from.
 */
#include "text/html_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kelmora::text {
namespace {

// Bytes from 0x80 up pass unchanged and no locale is asked, so UTF-8 sequences survive it.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first: std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

// Where `lowerNeedle` (lower case) first occurs in `text` from `from` on, ASCII letters
// without regard to case.
size_t findIgnoringCase(std::string_view text, std::string_view lowerNeedle, size_t from) {
    // An empty needle is never found; the next line needs at least one character to read.
    if (lowerNeedle.empty() || text.size() < lowerNeedle.size())
        return std::string_view::npos;
    const char first = lowerNeedle[0];
    const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
    for (size_t i = from; i + lowerNeedle.size() <= text.size(); ++i) {
        // Equal cases mean the first character is no letter. memchr is then given only the
        // positions where the needle still fits: with 10 bytes of text, a needle of 3 and i = 2,
        // those are the six from 2 to 7.
        if (first == firstUpper) {
            // A first character without case ('<') is looked for the fast way.
            const void* at =
                std::memchr(text.data() + i, first, text.size() - lowerNeedle.size() + 1 - i);
            if (!at)
                return std::string_view::npos;
            i = static_cast<size_t>(static_cast<const char*>(at) - text.data());
        } else if (text[i] != first && text[i] != firstUpper) {
            continue;
        }
        if (equalsIgnoringCase(text.substr(i, lowerNeedle.size()), lowerNeedle))
            return i;
    }
    return std::string_view::npos;
}

// Expects a code that referenceAt has passed, so neither a surrogate nor one above U+10FFFF.
// U+65E5 takes the three-byte branch and gives E6 97 A5.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The named references of HTML 4 that pages use most: Latin-1 (from U+00A0 on, in order)
// and a few of punctuation.
constexpr const char* kLatin1[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// Names here and in kLatin1 are compared with case, because "Agrave" and "agrave" are different
// characters.
constexpr std::array<std::pair<const char*, char16_t>, 13> kNamed{{
    {"amp", u'&'},
    {"lt", u'<'},
    {"gt", u'>'},
    {"quot", u'"'},
    {"apos", u'\''},
    {"trade", u'\u2122'},
    {"hellip", u'\u2026'},
    {"mdash", u'\u2014'},
    {"ndash", u'\u2013'},
    {"lsquo", u'\u2018'},
    {"rsquo", u'\u2019'},
    {"ldquo", u'\u201C'},
    {"rdquo", u'\u201D'},
}};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A character reference at the start of `text` ("&#26085;", "&#x65E5", "&amp;"): the
// character and how many bytes it takes, or {0, 0} when none stands there. Numbers take at
// most seven decimal or six hexadecimal digits and names two to eight letters; the ';' is
// optional. A reference to no character (0, a surrogate, beyond U+10FFFF) or an unknown
// name is none.
std::pair<char32_t, size_t> referenceAt(std::string_view text) {
    // The first byte is taken to be '&' without a look; callers pass text that starts at one. From
    // here `i` counts the bytes used.
    size_t i = 1;
    char32_t code = 0;
    if (text.size() > 1 && text[1] == '#') {
        const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X') &&
                         !(text.size() > 3 && !isHex(text[3]));
        i = hex ? 3 : 2;
        const size_t start = i;
        // The limits keep `code` far from overflowing 32 bits, so the range test at the end can
        // trust it: seven decimal digits reach 9999999 at most, six hexadecimal ones 0xFFFFFF.
        const size_t most = hex ? 6 : 7;
        while (i < text.size() && i - start < most &&
               (hex ? isHex(text[i]) : text[i] >= '0' && text[i] <= '9')) {
            const char c = text[i];
            // The character has passed the digit test, so anything above '9' is a letter: 'E'
            // gives 4 + 10 = 14.
            const char32_t digit = c <= '9' ? c - '0' : (lowerAscii(c) - 'a' + 10);
            // "65E5" in hexadecimal runs 6, 101, 1630, 26085, the same character as "&#26085;".
            code = code * (hex ? 16 : 10) + digit;
            ++i;
        }
        if (i == start)
            return {0, 0};
    } else {
        // Takes the longest run of letters, up to eight, and tries no shorter one: "&ampx" reads
        // as the name "ampx" and so is no reference.
        while (i < text.size() && i - 1 < 8 && isLetter(text[i]))
            ++i;
        if (i - 1 < 2)
            return {0, 0};
        const std::string_view name = text.substr(1, i - 1);
        for (const auto& [entity, character] : kNamed)
            if (name == entity)
                code = character;
        // The place in the table is the distance from U+00A0: "copy" stands at index 9 and gives
        // U+00A9. Inserting or removing an entry would shift every name after it.
        for (char32_t k = 0; k < std::size(kLatin1); ++k)
            if (name == kLatin1[k])
                code = 0xA0 + k;
    }
    // An unknown name has left `code` at 0 and is turned away here together with "&#0;".
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    // The length includes the '&' and the ';' if there is one, so "&amp;" takes 5 bytes and "&amp"
    // 4.
    if (i < text.size() && text[i] == ';')
        ++i;
    return {code, i};
}

// Tags that break a line part words.
bool isBreakingTag(std::string_view name) {
    static constexpr const char* kBreaking[] = {
        "p",  "br", "div", "li",         "td",    "th",   "tr",  "h1", "h2",
        "h3", "h4", "h5",  "h6",         "table", "ul",   "ol",  "dl", "dt",
        "dd", "hr", "pre", "blockquote", "body",  "head", "html"};
    // The whole name has to match. Inline tags such as b or span are not listed, so "<b>a</b>bc"
    // stays the one word "abc".
    for (const char* tag : kBreaking)
        if (equalsIgnoringCase(name, tag))
            return true;
    return false;
}

QString DecodeWith(const QByteArray& name, const QByteArray& bytes) {
    // An encoding Qt does not know gives a null string, which callers test for to fall back on
    // another.
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return {};
    return decoder.decode(bytes);
}

bool IsUtf8Name(std::string_view name) {
    // A page saved as UTF-16 that names "utf-16" reads as bytes here: its <meta> could not
    // be read otherwise. Browsers read such a page as UTF-8 too.
    return equalsIgnoringCase(name, "utf-8") || equalsIgnoringCase(name, "utf8") ||
           equalsIgnoringCase(name.substr(0, 6), "utf-16");
}

// How a page's bytes are read: as UTF-8 from `skip` on, or through a decoder of `codec`.
struct Reading {
    // When this is true `codec` is not used; when false, `codec` names the decoder.
    bool utf8 = true;
    // The length of the byte order mark, which is not part of the text: 3 for UTF-8, 2 for UTF-16,
    // 0 without one.
    size_t skip = 0;
    QByteArray codec;
};

// The strongest evidence comes first: a byte order mark, then a charset name, then whether the
// bytes are valid UTF-8, and last the fallback. Changing the order changes how pages with
// conflicting signs are read.
Reading ReadingOf(std::string_view html, std::string_view charset,
                  const QByteArray& fallbackCodePage) {
    if (html.substr(0, 3) == "\xEF\xBB\xBF")
        return {true, 3, {}};
    if (html.substr(0, 2) == "\xFF\xFE")
        return {false, 2, "UTF-16LE"};
    if (html.substr(0, 2) == "\xFE\xFF")
        return {false, 2, "UTF-16BE"};
    // A charset given by the caller takes the place of the one the page names; the page's <meta>
    // tags are then not searched.
    const std::string named = charset.empty() ? NamedCharset(html) : std::string(charset);
    if (!named.empty()) {
        // Has to come before the decoder test: Qt has a UTF-16 decoder too, which would pair up
        // the single bytes of such a page.
        if (IsUtf8Name(named))
            return {true, 0, {}};
        // A name Qt does not know counts as no name, and the bytes decide below.
        if (QStringDecoder(named.c_str()).isValid())
            return {false, 0, QByteArray::fromStdString(named)};
    }
    if (IsValidUtf8(html))
        return {true, 0, {}};
    // No fallback means a choice between the two Japanese encodings; a fallback that Qt does not
    // know ends at windows-1252.
    if (fallbackCodePage.isEmpty())
        return {false, 0, JapaneseCharset(html)};
    if (QStringDecoder(fallbackCodePage.constData()).isValid())
        return {false, 0, fallbackCodePage};
    return {false, 0, "windows-1252"};
}

// Tests the same three marks as ReadingOf; a mark added to one is needed in the other.
bool HasByteOrderMark(std::string_view html) {
    return html.substr(0, 3) == "\xEF\xBB\xBF" || html.substr(0, 2) == "\xFF\xFE" ||
           html.substr(0, 2) == "\xFE\xFF";
}

// The view owns nothing: it holds only while the byte array lives unchanged.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

} // namespace

std::string NamedCharset(std::string_view html) {
    // Only the first 4096 bytes are searched, which bounds the work on long pages; a <meta> beyond
    // them is not seen.
    const std::string_view head = html.substr(0, 4096);
    for (size_t at = findIgnoringCase(head, "<meta", 0); at != std::string_view::npos;
         at = findIgnoringCase(head, "<meta", at + 5)) {
        // A tag cut off by that limit, or never closed, runs to the end of `head`.
        const size_t end = std::min(head.find('>', at), head.size());
        const std::string_view tag = head.substr(at, end - at);
        // Finds both <meta charset="..."> and the "charset=" inside a content attribute. Where no
        // '=' follows the word, or no value follows the '=', the search goes on in the same tag.
        for (size_t c = findIgnoringCase(tag, "charset", 0); c != std::string_view::npos;
             c = findIgnoringCase(tag, "charset", c + 7)) {
            size_t i = c + 7;
            while (i < tag.size() && isAsciiSpace(tag[i]))
                ++i;
            if (i >= tag.size() || tag[i] != '=')
                continue;
            ++i;
            while (i < tag.size() && isAsciiSpace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\''))
                ++i;
            while (i < tag.size() && isAsciiSpace(tag[i]))
                ++i;
            // The value ends at the first character no charset name holds, so in
            // content="text/html; charset=Shift_JIS" the closing quote ends it.
            const size_t start = i;
            while (i < tag.size() && (isAlnum(tag[i]) || std::strchr("_.:-", tag[i])))
                ++i;
            if (i > start)
                return std::string(tag.substr(start, i - start));
        }
    }
    return {};
}

// Strict UTF-8: a single bad or cut-off sequence makes the whole text invalid. Empty text and
// plain ASCII are valid.
bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            // A byte outside ASCII has its top bit set, so one test clears all eight.
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        char32_t cp = 0;
        // Lead bytes C0 and C1 could only start overlong forms and those above F4 only codes past
        // U+10FFFF, so they fall through to the failure below.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Some sequences are well formed byte by byte and still forbidden: E0 80 80 is an overlong
        // 0, ED A0 80 the surrogate U+D800, F4 90 80 80 the code 0x110000. Two-byte forms need no
        // test, as their lead byte settles it.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

// Reads the bytes once as each encoding and picks the one with fewer faults. It always answers
// with one of the two, even for bytes that are neither.
QByteArray JapaneseCharset(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // Shift_JIS: faults, and single-byte katakana, which Japanese text rarely uses but EUC-JP
    // text read as Shift_JIS is full of.
    size_t sjisFaults = 0, sjisKana = 0, sjisDouble = 0;
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xA1 && c <= 0xDF) {
            ++sjisKana;
            ++i;
        } else if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < n &&
                   ((p[i + 1] >= 0x40 && p[i + 1] <= 0x7E) ||
                    (p[i + 1] >= 0x80 && p[i + 1] <= 0xFC))) {
            ++sjisDouble;
            i += 2;
        } else {
            ++sjisFaults;
            // A fault moves on by one byte only, so the next byte can still begin a character.
            ++i;
        }
    }
    size_t eucFaults = 0;
    // Checks the bound itself, so the tests below may ask about bytes past the end.
    auto high = [&](size_t k) { return k < n && p[k] >= 0xA1 && p[k] <= 0xFE; };
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c == 0x8E && i + 1 < n && p[i + 1] >= 0xA1 && p[i + 1] <= 0xDF) {
            // 0x8E introduces a half-width katakana of two bytes, 0x8F a character of three.
            i += 2;
        } else if (c == 0x8F && high(i + 1) && high(i + 2)) {
            i += 3;
        } else if (high(i) && high(i + 1)) {
            i += 2;
        } else {
            ++eucFaults;
            ++i;
        }
    }
    // On equal faults the katakana decide. The EUC-JP bytes C6 FC CB DC have no fault either way,
    // but as Shift_JIS they are a katakana, a double byte and a katakana: 2 > 1, so EUC-JP. Plain
    // ASCII ties at zero and gives Shift_JIS.
    const bool euc = eucFaults < sjisFaults || (eucFaults == sjisFaults && sjisKana > sjisDouble);
    return euc ? QByteArray("EUC-JP") : QByteArray("Shift_JIS");
}

QString DecodeHtml(const QByteArray& html, const QByteArray& fallbackCodePage) {
    const Reading reading = ReadingOf(View(html), {}, fallbackCodePage);
    const QByteArray bytes = html.sliced(static_cast<qsizetype>(reading.skip));
    if (reading.utf8)
        return QString::fromUtf8(bytes);
    // Any null result is decoded once more as windows-1252, so a codec that cannot be opened does
    // not lose the page.
    const QString decoded = DecodeWith(reading.codec, bytes);
    return decoded.isNull() ? DecodeWith("windows-1252", bytes) : decoded;
}

// The result points into `html` when the page is read as UTF-8 and into `storage` otherwise, so
// both must outlive it and stay unchanged. `storage` is written only in the second case.
std::string_view Utf8Html(std::string_view html, std::string& storage, std::string_view charset,
                          const QByteArray& fallbackCodePage) {
    const Reading reading = ReadingOf(html, charset, fallbackCodePage);
    const std::string_view bytes = html.substr(reading.skip);
    if (reading.utf8)
        return bytes;
    // Wraps the bytes without copying them; the array must not outlive this call.
    const QByteArray raw =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString decoded = DecodeWith(reading.codec, raw);
    if (decoded.isNull())
        decoded = DecodeWith("windows-1252", raw);
    storage = decoded.toStdString();
    return storage;
}

QByteArray ImpliedEncoding(const QByteArray& html, const QByteArray& fallbackCodePage) {
    // Gives an empty name when the page itself states its encoding, by a mark or by a charset Qt
    // knows. An unknown charset counts as none, as it does in ReadingOf.
    const std::string named = NamedCharset(View(html));
    if (HasByteOrderMark(View(html)) || QStringDecoder(named.c_str()).isValid())
        return {};
    return IsValidUtf8(View(html)) ? QByteArray("UTF-8") : fallbackCodePage;
}

namespace {

// Multiplying by this repeats a byte value in all eight places: 0x20 * kOnes is
// 0x2020202020202020.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// How many of the eight bytes, from the first, copy as they stand: not below 0x20 (white
// space but the plain space, controls), '<' or '&', and no space after a space (nor a first
// space after `before`, the byte written last, when that is a space). (The lowest flagged
// byte of these tests is exact; flags above it may be false, which does not matter here.)
size_t plainBytes(std::uint64_t w, bool spaceBefore) {
    // Subtracting one from a zero byte borrows into its top bit; `~v` drops bytes whose top bit
    // was set already.
    auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & (0x80 * kOnes); };
    // Here `~w` keeps bytes from 0x80 up unflagged, so UTF-8 sequences count as plain.
    const std::uint64_t below = (w - 0x20 * kOnes) & ~w & (0x80 * kOnes);
    const std::uint64_t spaces = zeroByte(w ^ (' ' * kOnes));
    // The shift moves each space's flag to the byte after it, so a space is flagged when another
    // precedes it. In "ab  cdef" the spaces are bytes 2 and 3; only byte 3 is flagged and the
    // answer is 3.
    const std::uint64_t doubled = spaces & ((spaces << 8) | (spaceBefore ? 0x80u : 0u));
    const std::uint64_t flags =
        below | zeroByte(w ^ ('<' * kOnes)) | zeroByte(w ^ ('&' * kOnes)) | doubled;
    if (flags == 0)
        return 8;
    // A flag is the top bit of its byte: byte 3 has bit 31, and 31 / 8 = 3. With another byte
    // order the lowest bit is not the first byte, so 0 leaves the work to the byte-by-byte path.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(std::countr_zero(flags)) / 8;
    return 0;
}

} // namespace

std::string VisibleTextUtf8(std::string_view html, TitleText title) {
    std::string out;
    VisibleTextUtf8(html, title, out);
    return out;
}

// Replaces what `out` held and can reuse its memory over many pages. `html` must not be a view of
// `out`, which is overwritten while the page is being read.
void VisibleTextUtf8(std::string_view html, TitleText title, std::string& out) {
    // The text is never longer than the page: every reference is longer than its character
    // and every space stands for at least one byte of space or markup.
    out.resize(html.size());
    // Stays valid because `out` is not resized again until the end.
    char* const w = out.data();
    size_t o = 0;
    // A space that is owed but not yet written. It is set only after text that does not end in a
    // space and written just before the next text, so runs of space and breaking tags give one
    // space and none ends the result.
    bool space = false;
    const size_t n = html.size();
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            // Plain bytes up to the first that is space or markup, eight at a time; the
            // output never runs ahead of the input, so eight bytes always fit.
            std::uint64_t chunk;
            std::memcpy(&chunk, html.data() + i, 8);
            // A space first copies only where it parts two words.
            const bool spaceBefore = space || o == 0 || w[o - 1] == ' ';
            const size_t plain = plainBytes(chunk, spaceBefore);
            if (plain > 0) {
                if (space) {
                    w[o++] = ' ';
                    space = false;
                }
                // Copies all eight bytes but counts only the plain ones; the rest is overwritten
                // by later text or cut off at the end.
                std::memcpy(w + o, &chunk, 8);
                o += plain;
                i += plain;
                if (plain == 8)
                    continue;
            }
        }
        // After a chunk that stopped short, this is the byte that stopped it, still inside the
        // page.
        const char c = html[i];
        if (c == '<') {
            // A comment leaves no space behind: "a<!-- x -->b" gives "ab". One without an end
            // hides the rest of the page.
            if (html.compare(i, 4, "<!--") == 0) {
                const size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? n : end + 3;
                continue;
            }
            const size_t gt = html.find('>', i + 1);
            if (gt == std::string_view::npos) {
                // A '<' that opens no tag is text.
                if (space) {
                    w[o++] = ' ';
                    space = false;
                }
                w[o++] = '<';
                ++i;
                continue;
            }
            size_t j = i + 1;
            const bool closing = j < n && html[j] == '/';
            if (closing)
                ++j;
            const size_t nameStart = j;
            while (j < gt && isAlnum(html[j]))
                ++j;
            // Empty for "<!DOCTYPE html>", as '!' is no letter or digit; such a tag is skipped
            // like any inline one.
            const std::string_view name = html.substr(nameStart, j - nameStart);
            const bool unseen = equalsIgnoringCase(name, "script") ||
                                equalsIgnoringCase(name, "style") ||
                                (title == TitleText::Drop && equalsIgnoringCase(name, "title"));
            if (!closing && unseen) {
                // What a script or style holds is never text, up to its end tag or, when it
                // has none, to the end of the page.
                std::string endTag = "</";
                for (char k : name)
                    endTag.push_back(lowerAscii(k));
                const size_t end = findIgnoringCase(html, endTag, gt + 1);
                const size_t close = end == std::string_view::npos ? end : html.find('>', end);
                i = close == std::string_view::npos ? n : close + 1;
                // A plain assignment loses no owed space: one is owed only when this same
                // condition held, and nothing has been written since.
                space = o > 0 && w[o - 1] != ' ';
                continue;
            }
            // A kept title is parted from the text around it, although title is not among the
            // breaking tags.
            if (isBreakingTag(name) ||
                (title == TitleText::Keep && equalsIgnoringCase(name, "title")))
                space = space || (o > 0 && w[o - 1] != ' ');
            i = gt + 1;
            continue;
        }
        if (c == '&') {
            // Sixteen bytes are enough: the longest reference, such as "&#x10FFFF;", takes ten.
            const auto [code, length] = referenceAt(html.substr(i, 16));
            if (space) {
                w[o++] = ' ';
                space = false;
            }
            if (length == 0) {
                w[o++] = '&';
                ++i;
                continue;
            }
            std::string character;
            appendUtf8(character, code);
            std::memcpy(w + o, character.data(), character.size());
            o += character.size();
            // Steps past the whole reference, so a decoded '<' is never read as markup:
            // "&lt;b&gt;" gives the text "<b>".
            i += length;
            continue;
        }
        if (isAsciiSpace(c)) {
            space = space || (o > 0 && w[o - 1] != ' ');
            ++i;
            continue;
        }
        // Reached by ordinary bytes the chunk path left over, such as the last few of the page,
        // and by control characters that are not white space, which are kept.
        if (space) {
            w[o++] = ' ';
            space = false;
        }
        w[o++] = c;
        ++i;
    }
    // The chunk path may have copied a single space at the very end, as in "abcdefg ".
    if (o > 0 && w[o - 1] == ' ')
        --o;
    out.resize(o);
}

QString VisibleText(const QString& html) {
    const QByteArray utf8 = html.toUtf8();
    // simplified() also folds white space outside ASCII, such as no-break and ideographic spaces,
    // which the byte version keeps.
    return QString::fromStdString(VisibleTextUtf8(View(utf8), TitleText::Drop)).simplified();
}

QString DecodeEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    const QByteArray utf8 = text.toUtf8();
    const std::string_view in = View(utf8);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const size_t amp = in.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(in.substr(i));
            break;
        }
        out.append(in.substr(i, amp - i));
        const auto [code, length] = referenceAt(in.substr(amp, 16));
        if (length == 0) {
            out.push_back('&');
            i = amp + 1;
            continue;
        }
        appendUtf8(out, code);
        // Decoded text is not looked at again, so "&amp;lt;" becomes "&lt;" and not '<'.
        i = amp + length;
    }
    return QString::fromStdString(out);
}

QString TitleOf(const QString& html) {
    // The lazy group stops at the first end tag, and the dot matches line breaks, so a title may
    // span lines. Without an end tag there is no match and the result is empty.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(html);
    // References are decoded before the spaces are collapsed, so a "&nbsp;" at either end is
    // trimmed too.
    return match.hasMatch() ? DecodeEntities(match.captured(1)).simplified() : QString();
}

} // namespace kelmora::text
