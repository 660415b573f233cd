#include "history/ini_file.h"

#include "history/regular_file.h"

namespace kelmora::history {
namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string> IniFile::Section::Value(std::string_view key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

IniFile IniFile::Parse(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }

    IniFile ini;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close != std::string_view::npos) {
                ini.sections_.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
            }
            continue;
        }
        const auto eq = line.find('=');
        // Entries before the first section header belong to no section and are ignored.
        if (eq == std::string_view::npos || ini.sections_.empty()) {
            continue;
        }
        ini.sections_.back().entries.emplace_back(std::string(Trim(line.substr(0, eq))),
                                                  std::string(Trim(line.substr(eq + 1))));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& file) {
    // A browser's ini files are a few kilobytes; a larger one is not read.
    constexpr std::size_t kLimit = 1 << 20;
    const std::optional<std::string> text = ReadRegularFile(file, kLimit);
    if (!text) {
        return std::nullopt;
    }
    return Parse(*text);
}

} // namespace kelmora::history
