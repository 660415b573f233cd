#include "text/page_text.h"

#include "text/fold.h"
#include "text/html_text.h"
#include "text/mime.h"

namespace kelmora::text {
namespace {

// The start of a longer file may end inside a character: an incomplete UTF-8 sequence at
// its end is left out, so that a UTF-8 page does not look like some other encoding. (In any
// other encoding this costs at most the last character.)
std::string_view withoutCutCharacter(std::string_view bytes) {
    for (size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - k]);
        if (c < 0x80)
            return bytes;
        if (c >= 0xC0) {
            const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > k ? bytes.substr(0, bytes.size() - k) : bytes;
        }
    }
    return bytes;
}

std::string htmlText(std::string_view html, std::string_view charset, TPageScratch& scratch) {
    const std::string_view utf8 = Utf8Html(html, scratch.decoded, charset, {});
    VisibleTextUtf8(utf8, TitleText::Keep, scratch.visible);
    return FoldedUtf8(scratch.visible);
}

} // namespace

PageKind KindOfPage(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot != 4)
        return PageKind::Html;
    const std::string_view ext = name.substr(dot + 1);
    auto is = [&](size_t i, char c) { return ext[i] == c || ext[i] == c - 32; };
    return is(0, 'm') && is(1, 'h') && is(2, 't') ? PageKind::WebArchive : PageKind::Html;
}

std::string SearchTextOfPage(std::string_view bytes, PageKind kind, bool cut) {
    TPageScratch scratch;
    return SearchTextOfPage(bytes, kind, cut, scratch);
}

std::string SearchTextOfPage(std::string_view bytes, PageKind kind, bool cut,
                             TPageScratch& scratch) {
    if (cut)
        bytes = withoutCutCharacter(bytes);
    if (kind == PageKind::Html)
        return htmlText(bytes, {}, scratch);
    std::string text;
    for (const TextPart& part : TextParts(bytes)) {
        if (!text.empty())
            text.push_back(' ');
        if (part.html) {
            text += htmlText(part.body, part.charset, scratch);
        } else {
            // Plain text is read in the charset its part names, or, naming none, as UTF-8
            // when it is, else as Japanese.
            text += FoldedUtf8(Utf8Html(part.body, scratch.decoded, part.charset, {}));
        }
    }
    return text;
}

} // namespace kelmora::text
