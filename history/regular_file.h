// Reading the browsers' files only when they are regular files. A named pipe, a device or a
// socket left under a browser file's name is never opened: opening one for reading can wait
// for ever, and a device can read without end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kelmora::history {

// True for a regular file, followed through links; nothing is opened to tell.
bool IsRegularFile(const std::filesystem::path& file);

// True when nothing is there, or a regular file is (followed through links).
bool IsAbsentOrRegularFile(const std::filesystem::path& file);

// The bytes of a regular file of at most `limit` bytes; nothing for anything else, for a
// larger file or when it cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t limit);

} // namespace kelmora::history
