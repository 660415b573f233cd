#include "chm/helper/mspack_archive.h"

#include <mspack.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kelmora::chm::helper {
namespace {

// The names the decompressor is given: the help file, and the memory it extracts into.
constexpr char kInput[] = "help-file";
constexpr char kOutput[] = "memory";

// Offset of the last byte of the header's second GUID. The format's GUID there ends in 0x11;
// files made by chmcmd repeat the first GUID (0x10), which libmspack refuses. The byte is
// presented as the format's: it carries no data.
constexpr off_t kSecondGuidByte = 0x28;

// Where the header gives the directory's offset (64 bits), and the directory header's size and
// its fields: chunk size, first listing chunk, number of chunks (32 bits each). Chunks follow
// the directory header.
constexpr off_t kDirectoryOffset = 0x48;
constexpr off_t kDirectoryHeaderSize = 0x54;
constexpr off_t kChunkSizeField = 0x10;
constexpr off_t kFirstListingField = 0x20;
constexpr off_t kChunkCountField = 0x2c;
// A listing chunk starts with its signature, and gives its previous chunk at this offset (-1
// for the first chunk of the chain).
constexpr off_t kPreviousChunkField = 0x0c;
constexpr std::uint32_t kNoChunk = 0xffffffff;
// libmspack reads no directory of more chunks than this.
constexpr std::uint64_t kMaxChunks = 100000;

// A byte libmspack is shown in place of the file's.
struct Correction {
    off_t at = 0;
    unsigned char byte = 0;
};

struct File {
    int fd = -1;
    off_t position = 0;
    off_t size = 0;
    std::string* sink = nullptr;
    std::uint64_t limit = 0;
    const std::vector<Correction>* corrections = nullptr;
};

} // namespace

// The decompressor's view of the world: one descriptor to read, one memory sink to write.
struct MspackArchive::System : mspack_system {
    int fd = -1;
    std::string* sink = nullptr;
    std::uint64_t limit = 0;
    std::vector<Correction> corrections;
};

namespace {

File* AsFile(mspack_file* file) {
    return reinterpret_cast<File*>(file);
}

mspack_file* OpenFile(mspack_system* self, const char* name, int mode) {
    auto* system = static_cast<MspackArchive::System*>(self);
    auto* file = new File;
    struct stat info {};
    if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(name, kInput) == 0 &&
        fstat(system->fd, &info) == 0) {
        file->fd = system->fd;
        file->size = info.st_size;
        file->corrections = &system->corrections;
    } else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(name, kOutput) == 0 &&
               system->sink != nullptr) {
        file->sink = system->sink;
        file->limit = system->limit;
    } else {
        delete file;
        return nullptr;
    }
    return reinterpret_cast<mspack_file*>(file);
}

void CloseFile(mspack_file* file) {
    delete AsFile(file);
}

int ReadFile(mspack_file* handle, void* buffer, int bytes) {
    File* file = AsFile(handle);
    if (file->fd < 0 || bytes < 0) {
        return -1;
    }
    const ssize_t got = pread(file->fd, buffer, size_t(bytes), file->position);
    if (got < 0) {
        return -1;
    }
    for (const Correction& correction : *file->corrections) {
        if (correction.at >= file->position && correction.at < file->position + got) {
            static_cast<unsigned char*>(buffer)[correction.at - file->position] = correction.byte;
        }
    }
    file->position += got;
    return int(got);
}

int WriteFile(mspack_file* handle, void* buffer, int bytes) {
    File* file = AsFile(handle);
    if (file->sink == nullptr || bytes < 0 ||
        file->sink->size() + std::uint64_t(bytes) > file->limit) {
        return -1;
    }
    file->sink->append(static_cast<const char*>(buffer), size_t(bytes));
    return bytes;
}

int SeekFile(mspack_file* handle, off_t offset, int mode) {
    File* file = AsFile(handle);
    const off_t base = mode == MSPACK_SYS_SEEK_START ? 0
                       : mode == MSPACK_SYS_SEEK_CUR ? file->position
                                                     : file->size;
    const off_t to = base + offset;
    if (file->fd < 0 || to < 0 || to > file->size) {
        return -1;
    }
    file->position = to;
    return 0;
}

off_t TellFile(mspack_file* handle) {
    return AsFile(handle)->position;
}

void Message(mspack_file*, const char*, ...) {}

void* Allocate(mspack_system*, size_t bytes) {
    return std::malloc(bytes);
}

void Free(void* memory) {
    std::free(memory);
}

void Copy(void* from, void* to, size_t bytes) {
    std::memmove(to, from, bytes);
}

// The little-endian number of `bytes` bytes at `at`, when the whole of it lies in the file.
std::optional<std::uint64_t> ReadNumber(int fd, off_t size, std::uint64_t at, int bytes) {
    unsigned char raw[8] = {};
    if (at > std::uint64_t(size) || std::uint64_t(size) - at < std::uint64_t(bytes) ||
        pread(fd, raw, size_t(bytes), off_t(at)) != bytes) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | raw[i];
    }
    return value;
}

// chmcmd names the second listing chunk as the first one when the directory needs more than
// one, so libmspack would skip every object of chunk 0. The chain of listing chunks is followed
// back from the named chunk, through previous links that lead to lower-numbered listing chunks
// within the directory, to the chunk that has none; its number is presented instead. A chain
// that breaks off leaves the header as it is.
std::optional<std::uint32_t> FirstListingChunk(int fd, off_t size, std::uint64_t directory) {
    const auto chunkSize = ReadNumber(fd, size, directory + kChunkSizeField, 4);
    const auto named = ReadNumber(fd, size, directory + kFirstListingField, 4);
    const auto count = ReadNumber(fd, size, directory + kChunkCountField, 4);
    if (!chunkSize || !named || !count || *chunkSize < kPreviousChunkField + 4 ||
        *count > kMaxChunks || *named >= *count) {
        return std::nullopt;
    }
    const std::uint64_t chunks = directory + kDirectoryHeaderSize;
    const auto isListing = [&](std::uint64_t chunk) {
        const auto signature = ReadNumber(fd, size, chunks + chunk * *chunkSize, 4);
        return signature && *signature == 0x4c474d50; // "PMGL"
    };
    std::uint64_t chunk = *named;
    if (!isListing(chunk)) {
        return std::nullopt;
    }
    // Each step goes to a lower number, so the walk ends within `named` (< kMaxChunks) steps.
    for (;;) {
        const auto previous =
            ReadNumber(fd, size, chunks + chunk * *chunkSize + kPreviousChunkField, 4);
        if (!previous) {
            return std::nullopt;
        }
        if (*previous == kNoChunk) {
            return std::uint32_t(chunk);
        }
        if (*previous >= chunk || !isListing(*previous)) {
            return std::nullopt;
        }
        chunk = *previous;
    }
}

// The bytes libmspack is shown in place of the file's, so that files made by chmcmd open whole.
std::vector<Correction> HeaderCorrections(int fd) {
    std::vector<Correction> corrections;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return corrections;
    }
    const off_t size = info.st_size;
    if (ReadNumber(fd, size, kSecondGuidByte, 1) == 0x10u) {
        corrections.push_back({kSecondGuidByte, 0x11});
    }
    const auto directory = ReadNumber(fd, size, kDirectoryOffset, 8);
    if (!directory || *directory > std::uint64_t(size)) {
        return corrections;
    }
    const auto named = ReadNumber(fd, size, *directory + kFirstListingField, 4);
    const auto first = FirstListingChunk(fd, size, *directory);
    if (named && first && *first != *named) {
        for (int i = 0; i < 4; ++i) {
            corrections.push_back(
                {off_t(*directory + kFirstListingField + i), (unsigned char)(*first >> (8 * i))});
        }
    }
    return corrections;
}

bool IsOrdinary(const char* name) {
    return name[0] == '/' && name[1] != '#' && name[1] != '$' && name[1] != '\0' &&
           name[std::strlen(name) - 1] != '/';
}

} // namespace

MspackArchive::MspackArchive() : system_(std::make_unique<System>()) {
    mspack_system& s = *system_;
    s.open = &OpenFile;
    s.close = &CloseFile;
    s.read = &ReadFile;
    s.write = &WriteFile;
    s.seek = &SeekFile;
    s.tell = &TellFile;
    s.message = &Message;
    s.alloc = &Allocate;
    s.free = &Free;
    s.copy = &Copy;
    s.null_ptr = nullptr;
}

MspackArchive::~MspackArchive() {
    if (header_ != nullptr) {
        decompressor_->close(decompressor_, header_);
    }
    if (decompressor_ != nullptr) {
        mspack_destroy_chm_decompressor(decompressor_);
    }
    if (system_->fd >= 0) {
        close(system_->fd);
    }
}

std::unique_ptr<MspackArchive> MspackArchive::Open(int fd) {
    std::unique_ptr<MspackArchive> archive(new MspackArchive);
    archive->system_->fd = fd;
    archive->system_->corrections = HeaderCorrections(fd);
    archive->decompressor_ = mspack_create_chm_decompressor(archive->system_.get());
    if (archive->decompressor_ == nullptr) {
        return nullptr;
    }
    archive->header_ = archive->decompressor_->open(archive->decompressor_, kInput);
    if (archive->header_ == nullptr) {
        return nullptr;
    }
    return archive;
}

std::vector<std::string> MspackArchive::List() const {
    std::vector<std::string> paths;
    for (const mschmd_file* file = header_->files; file != nullptr; file = file->next) {
        if (IsOrdinary(file->filename)) {
            paths.emplace_back(file->filename);
        }
    }
    return paths;
}

MspackArchive::Status MspackArchive::Read(const std::string& path, std::uint64_t limit,
                                          std::string* data) {
    data->clear();
    // The internal objects ("/#SYSTEM") are asked for too, so the whole list is searched.
    for (mschmd_file* file = header_->files; file != nullptr; file = file->next) {
        if (path != file->filename) {
            continue;
        }
        if (file->length < 0) {
            return Status::Corrupt;
        }
        if (std::uint64_t(file->length) > limit) {
            return Status::TooLarge;
        }
        system_->sink = data;
        system_->limit = std::uint64_t(file->length);
        const int error = decompressor_->extract(decompressor_, file, kOutput);
        system_->sink = nullptr;
        if (error != MSPACK_ERR_OK || data->size() != std::uint64_t(file->length)) {
            data->clear();
            return Status::Corrupt;
        }
        return Status::Ok;
    }
    return Status::Missing;
}

} // namespace kelmora::chm::helper
