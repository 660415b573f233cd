// The parts of a web archive (.mht): a MIME message, mostly multipart/related, whose parts
// carry a page, its styles, scripts and pictures, each in its own transfer encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelmora::text {

struct TextPart {
    bool html = false;   // text/html; otherwise text/plain
    std::string charset; // as its Content-Type names it; empty when it names none
    std::string body;    // decoded from quoted-printable or base64
};

// The text/html and text/plain parts of a message, in their order, from nested multiparts
// too; a message that is not multipart is its own one part.
std::vector<TextPart> TextParts(std::string_view message);

std::string DecodedQuotedPrintable(std::string_view body);
std::string DecodedBase64(std::string_view body);

} // namespace kelmora::text
