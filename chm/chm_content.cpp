#include "chm/chm_content.h"

#include <array>
#include <cctype>
#include <utility>

namespace kelmora::chm {
namespace {

constexpr char kPolicy[] = "<meta http-equiv=\"Content-Security-Policy\" "
                           "content=\"connect-src 'none'; worker-src 'none'; object-src 'none'\">";

bool StartsWithAt(const QByteArray& text, qsizetype pos, const char* prefix, bool anyCase) {
    const QByteArray head = text.mid(pos, qstrlen(prefix));
    return anyCase ? head.compare(prefix, Qt::CaseInsensitive) == 0 : head == prefix;
}

// Past the whitespace, doctype and processing instructions (such as an XML declaration) a page
// may open with, so that a doctype still decides the page's rendering mode. The HTML parser ends
// both kinds of markup at the first '>'. Comments are not skipped: where one ends depends on
// rules a crafted page could play against a simpler reading.
qsizetype PrologueEnd(const QByteArray& html, qsizetype pos) {
    for (;;) {
        while (pos < html.size() && std::isspace(static_cast<unsigned char>(html[pos]))) {
            ++pos;
        }
        if (!StartsWithAt(html, pos, "<?", false) && !StartsWithAt(html, pos, "<!doctype", true)) {
            return pos;
        }
        const qsizetype close = html.indexOf('>', pos);
        if (close < 0) {
            return pos;
        }
        pos = close + 1;
    }
}

// `ascii` as UTF-16 in the byte order a page's byte order mark announces.
QByteArray Utf16(const QByteArray& ascii, bool littleEndian) {
    QByteArray wide;
    wide.reserve(ascii.size() * 2);
    for (const char c : ascii) {
        wide.append(littleEndian ? c : '\0');
        wide.append(littleEndian ? '\0' : c);
    }
    return wide;
}

} // namespace

QByteArray MimeTypeFor(const QByteArray& objectPath, bool asDocument) {
    static constexpr std::array<std::pair<const char*, const char*>, 23> kTypes{{
        {"htm", "text/html"},  {"html", "text/html"},        {"hhc", "text/html"},
        {"hhk", "text/html"},  {"xhtml", "text/html"},       {"xht", "text/html"},
        {"css", "text/css"},   {"js", "text/javascript"},    {"txt", "text/plain"},
        {"xml", "text/plain"}, {"xsl", "text/plain"},        {"png", "image/png"},
        {"gif", "image/gif"},  {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"bmp", "image/bmp"},  {"ico", "image/x-icon"},      {"webp", "image/webp"},
        {"woff", "font/woff"}, {"woff2", "font/woff2"},      {"ttf", "font/ttf"},
        {"otf", "font/otf"},   {"json", "application/json"},
    }};
    const qsizetype dot = objectPath.lastIndexOf('.');
    if (dot < 0 || dot < objectPath.lastIndexOf('/')) {
        return "application/octet-stream";
    }
    const QByteArray extension = objectPath.mid(dot + 1).toLower();
    if (extension == "svg") {
        return asDocument ? "text/plain" : "image/svg+xml";
    }
    for (const auto& [suffix, type] : kTypes) {
        if (extension == suffix) {
            return type;
        }
    }
    return "application/octet-stream";
}

QByteArray WithContentPolicy(const QByteArray& html, const QByteArray& charset) {
    QByteArray policy(kPolicy);
    if (!charset.isEmpty()) {
        policy.prepend("<meta charset=\"" + charset + "\">");
    }
    if (html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF")) {
        return html.first(2) + Utf16(policy, html[0] == '\xFF') + html.sliced(2);
    }
    const qsizetype at = PrologueEnd(html, html.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    return html.first(at) + policy + html.sliced(at);
}

QByteArray OwnPagePolicy(const QByteArray& nonce, const QByteArray& sources) {
    return "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "script-src 'nonce-" +
           nonce + "'; style-src 'unsafe-inline'" + (sources.isEmpty() ? "" : "; " + sources) +
           "\">";
}

} // namespace kelmora::chm
