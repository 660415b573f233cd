#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelmora::history {

// The sections and keys of an INI file such as Firefox's profiles.ini, in file order.
// Keys are case-sensitive, as Firefox reads them; whitespace around keys and values is dropped.
class IniFile {
public:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;

        // Value of the first entry named `key`, if any.
        std::optional<std::string> Value(std::string_view key) const;
    };

    static IniFile Parse(std::string_view text);

    // Reads and parses `file`; nullopt when it is missing, cannot be read, is larger than a
    // megabyte or is not a regular file (a pipe or a device is never opened).
    static std::optional<IniFile> Load(const std::filesystem::path& file);

    const std::vector<Section>& sections() const { return sections_; }

private:
    std::vector<Section> sections_;
};

} // namespace kelmora::history
