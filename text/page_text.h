// What a search matches in a saved page: the text a reader sees of it, folded (fold.h).
#pragma once

#include <string>
#include <string_view>

namespace kelmora::text {

enum class PageKind { Html, WebArchive };

// A web archive by its extension (.mht, any case); every other page is HTML.
PageKind KindOfPage(std::string_view name);

// The folded visible text of a saved page's bytes: an HTML file read in its charset, or the
// text/html and text/plain parts of a web archive, each in its own. `cut` says the bytes are
// the start of a longer file, whose last character may be cut off.
std::string SearchTextOfPage(std::string_view bytes, PageKind kind, bool cut);

// Room for the steps between a page's bytes and its text, used again page after page.
struct TPageScratch {
    std::string decoded;
    std::string visible;
};
std::string SearchTextOfPage(std::string_view bytes, PageKind kind, bool cut,
                             TPageScratch& scratch);

} // namespace kelmora::text
