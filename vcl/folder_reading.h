// One reading of a folder: every name it lists but "." and "..", with the entry type the
// listing gives, in the order the file system lists them. The folder tree and the
// enumerations (FindFirst) read folders through it. While a change of folder is announced,
// the reading the tree made of the new folder is shared, so that whoever lists that folder in
// answer (the grid's scan, the file list) does not read it a second time: on a large folder
// the reading is most of the change's cost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

struct TReadEntry {
    std::uint32_t offset; // where the name starts in the reading's names, each ended by a zero
    std::uint16_t length;
    unsigned char type; // the listing's DT_* type; DT_UNKNOWN where it gives none
};

class TFolderReading {
public:
    // Reads a folder (a path with or without its trailing delimiter). A folder that cannot
    // be opened or read to its end gives a reading with the error's code.
    static std::shared_ptr<const TFolderReading> Read(const std::string& folder);

    // 0, or the system error that stopped the reading; the entries read before it are kept.
    int Error() const { return error_; }
    // The folder as read, lexically normalised, without a trailing delimiter but at "/".
    const std::string& Folder() const { return folder_; }
    const std::vector<TReadEntry>& Entries() const { return entries_; }
    std::string_view NameOf(const TReadEntry& e) const {
        return {names_.data() + e.offset, e.length};
    }
    // The name's bytes, ended by a zero.
    const char* NameData(const TReadEntry& e) const { return names_.data() + e.offset; }

private:
    std::string folder_;
    std::string names_;
    std::vector<TReadEntry> entries_;
    int error_ = 0;
};

// Shares a reading with the readings of the same folder made on this thread while it lives
// (ReadFolder). Scopes nest: the innermost one that reads the folder asked for answers.
class TSharedReading {
public:
    explicit TSharedReading(std::shared_ptr<const TFolderReading> reading);
    ~TSharedReading();
    TSharedReading(const TSharedReading&) = delete;
    TSharedReading& operator=(const TSharedReading&) = delete;

    const std::shared_ptr<const TFolderReading>& Reading() const { return reading_; }

private:
    friend std::shared_ptr<const TFolderReading> ReadFolder(const std::string& folder);
    std::shared_ptr<const TFolderReading> reading_;
    const TSharedReading* outer_;
};

// The shared reading of the folder when a scope shares one, else a fresh reading.
std::shared_ptr<const TFolderReading> ReadFolder(const std::string& folder);

} // namespace vcl
