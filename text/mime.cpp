/*
 * Takes a MIME message apart and gives its HTML and plain text bodies, decoded. TextParts starts a
 * recursive walk: readHeaders fills a Headers and finds where the body begins, then collect either
 * splits a multipart body at its delimiter and calls itself on each piece, or decodes a text body
 * and appends it to the one shared result. The walk passes views into the caller's bytes, which
 * must stay in place until it returns. Malformed input is skipped or kept as it stands, without an
 * error.
 */
#include "text/mime.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelmora::text {
namespace {

// Depth is 0 for the whole message, so multiparts at depths 0 to 3 are opened and one at depth 4
// is dropped with all it holds. This bounds the recursion of collect.
constexpr int MaxNesting = 4;

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length stays the same, so a position found in the result also holds in the original;
// parameterOf relies on this.
std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

// Taking '\r' too lets readHeaders split at '\n' alone and still read lines that end in CRLF.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

struct Headers {
    std::string contentType; // lower case, without its parameters
    // Keeps its case, because collect looks for it in the body byte for byte.
    std::string boundary;
    std::string charset;
    std::string encoding; // lower case
};

// A parameter of a header's value ("boundary", "charset"), quoted or not.
std::string parameterOf(std::string_view value, std::string_view name) {
    // Only the search ignores case: `name` must be given in lower case, and the result is cut from
    // `value` with its case kept.
    const std::string lower = lowered(value);
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        // The name must start the value or follow a separator: in "text/html; xcharset=a;
        // charset=b" the first hit is passed over and "b" is returned.
        if (at > 0 && lower[at - 1] != ';' && lower[at - 1] != ' ' && lower[at - 1] != '\t')
            continue;
        size_t i = at + name.size();
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        if (i >= value.size() || value[i] != '=')
            continue;
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        if (i < value.size() && value[i] == '"') {
            // A quoted value may hold spaces and semicolons; without a closing quote it runs to
            // the end.
            const size_t end = value.find('"', i + 1);
            return std::string(
                value.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
        }
        size_t end = i;
        while (end < value.size() && value[end] != ';' && value[end] != ' ' && value[end] != '\t' &&
               value[end] != '\r')
            ++end;
        return std::string(value.substr(i, end - i));
    }
    return {};
}

// Reads the headers from the start of `part` and returns where its body begins. Lines that
// start with white space continue the header before them.
size_t readHeaders(std::string_view part, Headers& headers) {
    std::string name, value;
    // Stores a header once no continuation line can add to it. If a header is repeated, the later
    // one replaces the earlier; an empty name stores nothing.
    auto finish = [&] {
        const std::string lower = lowered(name);
        if (lower == "content-type") {
            const std::string_view v = trimmed(value);
            headers.contentType = lowered(trimmed(v.substr(0, std::min(v.find(';'), v.size()))));
            headers.boundary = parameterOf(v, "boundary");
            headers.charset = parameterOf(v, "charset");
        } else if (lower == "content-transfer-encoding") {
            headers.encoding = lowered(trimmed(value));
        }
        name.clear();
        value.clear();
    };
    size_t i = 0;
    while (i < part.size()) {
        size_t eol = part.find('\n', i);
        if (eol == std::string_view::npos)
            eol = part.size();
        // A line of nothing but blanks or a lone '\r' counts as empty and so ends the headers.
        const std::string_view line =
            trimmed(part.substr(i, eol - i)).empty() ? std::string_view() : part.substr(i, eol - i);
        i = std::min(eol + 1, part.size());
        if (line.empty()) {
            finish();
            return i;
        }
        // Joined with one space, "Content-Type: multipart/related;" followed by an indented
        // "boundary=x" reads as a single value in which parameterOf finds the boundary.
        if ((line[0] == ' ' || line[0] == '\t') && !name.empty()) {
            value += ' ';
            value += trimmed(line);
            continue;
        }
        finish();
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        name = std::string(trimmed(line.substr(0, colon)));
        value = std::string(trimmed(line.substr(colon + 1)));
    }
    // The input ended without an empty line: the last header still counts, and the body is empty.
    finish();
    return part.size();
}

void collect(std::string_view message, int depth, std::vector<TextPart>& parts) {
    Headers headers;
    const size_t bodyAt = readHeaders(message, headers);
    const std::string_view body = message.substr(bodyAt);
    if (headers.contentType.rfind("multipart/", 0) == 0) {
        if (headers.boundary.empty() || depth >= MaxNesting)
            return;
        const std::string delimiter = "--" + headers.boundary;
        // Whatever stands before the first delimiter belongs to no part and is passed over.
        size_t at = body.find(delimiter);
        while (at != std::string_view::npos) {
            size_t start = at + delimiter.size();
            // The delimiter followed by "--" closes the multipart; the text after it is ignored.
            if (body.compare(start, 2, "--") == 0)
                return;
            const size_t eol = body.find('\n', start);
            if (eol == std::string_view::npos)
                return;
            start = eol + 1;
            const size_t next = body.find(delimiter, start);
            // With no further delimiter, as in a file that was cut short, the last part runs to
            // the end of the body.
            const size_t end = next == std::string_view::npos ? body.size() : next;
            collect(body.substr(start, end - start), depth + 1, parts);
            at = next;
        }
        return;
    }
    const bool html = headers.contentType == "text/html";
    // A message without a type of its own is text, as MIME has it.
    if (!html && headers.contentType != "text/plain" && !headers.contentType.empty())
        return;
    TextPart part;
    part.html = html;
    part.charset = headers.charset;
    // The encoding was lowered by readHeaders, so these comparisons hold for any case. Every other
    // encoding, or none, leaves the bytes as they are.
    if (headers.encoding == "base64")
        part.body = DecodedBase64(body);
    else if (headers.encoding == "quoted-printable")
        part.body = DecodedQuotedPrintable(body);
    else
        part.body = std::string(body);
    parts.push_back(std::move(part));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<TextPart> TextParts(std::string_view message) {
    std::vector<TextPart> parts;
    collect(message, 0, parts);
    return parts;
}

std::string DecodedQuotedPrintable(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '=') {
            out.push_back(c);
            continue;
        }
        // A soft line break: '=' at the end of a line, perhaps with white space before it.
        size_t j = i + 1;
        while (j < body.size() && (body[j] == ' ' || body[j] == '\t'))
            ++j;
        if (j < body.size() && (body[j] == '\r' || body[j] == '\n')) {
            if (body[j] == '\r' && j + 1 < body.size() && body[j + 1] == '\n')
                ++j;
            i = j;
            continue;
        }
        // Only blanks follow the '=' up to the end of the input; it is dropped like a soft break.
        if (j >= body.size()) {
            i = j;
            continue;
        }
        const int high = i + 1 < body.size() ? hexValue(body[i + 1]) : -1;
        const int low = i + 2 < body.size() ? hexValue(body[i + 2]) : -1;
        // Not an escape: the '=' is kept and the characters after it are read in their turn, so
        // "=ZZ" comes out unchanged. A valid "=3D" gives 3 * 16 + 13 = 61, which is '='.
        if (high < 0 || low < 0) {
            out.push_back(c);
            continue;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::string DecodedBase64(std::string_view body) {
    static constexpr auto table = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int k = 0; k < 64; ++k)
            t[static_cast<unsigned char>(alphabet[k])] = static_cast<std::int8_t>(k);
        return t;
    }();
    // Room for the largest result, so the writes through `w` need no check: 4q + r letters give at
    // most 3q + 2 bytes. The resize at the end cuts off what was not used.
    std::string out(body.size() / 4 * 3 + 3, '\0');
    char* w = out.data();
    std::uint32_t bits = 0;
    int count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const size_t n = body.size();
    for (size_t i = 0; i < n;) {
        // Four letters of the alphabet at a time, as most of a line is.
        if (count == 0 && i + 4 <= n) {
            const int a = table[p[i]], b = table[p[i + 1]], c = table[p[i + 2]],
                      d = table[p[i + 3]];
            // A -1 from the table makes the whole OR negative, so one test covers four letters.
            // "TWFu" has the values 19, 22, 5 and 46, which pack into 0x4D616E, "Man". The count
            // must be 0 here, or the quad would overtake a group already begun.
            if ((a | b | c | d) >= 0) {
                const auto quad = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
                *w++ = static_cast<char>(quad >> 16);
                *w++ = static_cast<char>(quad >> 8);
                *w++ = static_cast<char>(quad);
                i += 4;
                continue;
            }
        }
        const char c = static_cast<char>(p[i++]);
        if (c == '=')
            break;
        const int v = table[static_cast<unsigned char>(c)];
        // Line breaks and other foreign characters are skipped without disturbing the group in
        // progress, which may go on in the next line.
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            *w++ = static_cast<char>(bits >> 16);
            *w++ = static_cast<char>(bits >> 8);
            *w++ = static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Three letters hold 18 bits, two bytes and 2 spare bits; two letters hold 12 bits, one byte
    // and 4 spare. "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, 'M'. A single letter is
    // too little for a byte and is dropped.
    if (count == 3) {
        *w++ = static_cast<char>(bits >> 10);
        *w++ = static_cast<char>(bits >> 2);
    } else if (count == 2) {
        *w++ = static_cast<char>(bits >> 4);
    }
    out.resize(static_cast<size_t>(w - out.data()));
    return out;
}

} // namespace kelmora::text
