#include "vcl/folder_reading.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace vcl {

namespace {

// Folders smaller than this grow their lists for less than a large block's first use costs.
constexpr off_t MinReserve = 64 << 10;
constexpr off_t MaxReserve = 64 << 20;

thread_local const TSharedReading* innermost = nullptr;

// The path without "." steps, ".." after a name, doubled delimiters or a trailing one, so
// that two spellings of a folder's path compare alike.
std::string normalFolder(const std::string& folder) {
    std::string p = std::filesystem::path(folder).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p.empty() ? std::string("/") : p;
}

} // namespace

std::shared_ptr<const TFolderReading> TFolderReading::Read(const std::string& folder) {
    auto reading = std::make_shared<TFolderReading>();
    reading->folder_ = normalFolder(folder);
    struct CloseDir {
        void operator()(DIR* d) const { closedir(d); }
    };
    const std::unique_ptr<DIR, CloseDir> dir(opendir(reading->folder_.c_str()));
    if (!dir) {
        reading->error_ = errno ? errno : ENOENT;
        return reading;
    }
    // A folder's size tells roughly how many bytes its entries take (ext4: each name with
    // eight bytes, rounded up to four, in blocks three quarters full), which spares the lists
    // their growth on a large folder: the names take less than that, and an entry of a name
    // of a dozen bytes or more takes 32 bytes of it. Room reserved far beyond that is not
    // free: with the listing's other lists it passes the C library's bound for handing
    // memory back, and every listing would take its pages from the system afresh.
    // Small folders simply grow them.
    struct stat info;
    if (fstat(dirfd(dir.get()), &info) == 0 && info.st_size > MinReserve) {
        const auto bytes = static_cast<size_t>(std::min<off_t>(info.st_size, MaxReserve));
        reading->names_.reserve(bytes);
        reading->entries_.reserve(bytes / 32);
    }
    for (;;) {
        errno = 0;
        const dirent* e = readdir(dir.get());
        if (!e)
            break;
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        reading->entries_.push_back({static_cast<std::uint32_t>(reading->names_.size()),
                                     static_cast<std::uint16_t>(name.size()), e->d_type});
        reading->names_.append(name);
        reading->names_.push_back('\0');
    }
    reading->error_ = errno;
    return reading;
}

TSharedReading::TSharedReading(std::shared_ptr<const TFolderReading> reading)
    : reading_(std::move(reading)), outer_(innermost) {
    innermost = this;
}

TSharedReading::~TSharedReading() {
    innermost = outer_;
}

std::shared_ptr<const TFolderReading> ReadFolder(const std::string& folder) {
    if (innermost) {
        const std::string wanted = normalFolder(folder);
        for (const TSharedReading* s = innermost; s; s = s->outer_)
            if (s->Reading()->Folder() == wanted)
                return s->Reading();
    }
    return TFolderReading::Read(folder);
}

} // namespace vcl
