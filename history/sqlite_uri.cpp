#include "history/sqlite_uri.h"

#include <system_error>

namespace kelmora::history {
namespace fs = std::filesystem;
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::string SqliteFileUri(const fs::path& file, std::string_view query) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) {
        absolute = file;
    }

    constexpr char kHex[] = "0123456789ABCDEF";
    // An empty authority ("file://" followed by the absolute path) keeps a path that starts with
    // "//" from being read as a host name.
    std::string uri = "file://";
    for (const char ch : absolute.native()) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0x0F];
        }
    }
    if (!query.empty()) {
        uri += '?';
        uri += query;
    }
    return uri;
}

} // namespace kelmora::history
