#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mschm_decompressor;
struct mschmd_header;

namespace kelmora::chm::helper {

// One help file read through libmspack's CHM decompressor, from a descriptor opened by the
// program. The library reads only through the descriptor (with pread) and writes only into
// memory, never more than the caller's limit.
class MspackArchive {
public:
    enum class Status { Ok, Missing, Corrupt, TooLarge };

    // Null when the descriptor's file is not a help file libmspack can read. Takes over `fd`.
    static std::unique_ptr<MspackArchive> Open(int fd);
    ~MspackArchive();
    MspackArchive(const MspackArchive&) = delete;
    MspackArchive& operator=(const MspackArchive&) = delete;

    // The paths of the ordinary objects (not the format's own "::", "/#" and "/$" objects), in
    // directory order.
    std::vector<std::string> List() const;

    // The object at `path`, whole, into `data`; TooLarge when it is longer than `limit`.
    Status Read(const std::string& path, std::uint64_t limit, std::string* data);

    // The decompressor's view of the file and the memory it extracts into.
    struct System;

private:
    MspackArchive();

    std::unique_ptr<System> system_;
    mschm_decompressor* decompressor_ = nullptr;
    mschmd_header* header_ = nullptr;
};

} // namespace kelmora::chm::helper
