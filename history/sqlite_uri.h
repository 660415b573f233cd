#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora::history {

// SQLite "file:" URI for `file` with the query string `query` (such as "mode=ro"; may be empty).
// The path is made absolute and every byte other than unreserved characters and '/' is
// percent-encoded, so names holding '?', '#', '%' or spaces reach SQLite unchanged.
std::string SqliteFileUri(const std::filesystem::path& file, std::string_view query);

} // namespace kelmora::history
