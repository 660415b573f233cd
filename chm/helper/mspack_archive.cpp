#include "chm/helper/mspack_archive.h"

#include <mspack.h>

#include <cstdlib>
#include <cstring>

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

struct File {
    int fd = -1;
    off_t position = 0;
    off_t size = 0;
    std::string* sink = nullptr;
    std::uint64_t limit = 0;
};

} // namespace

// The decompressor's view of the world: one descriptor to read, one memory sink to write.
struct MspackArchive::System : mspack_system {
    int fd = -1;
    std::string* sink = nullptr;
    std::uint64_t limit = 0;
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
    if (file->position <= kSecondGuidByte && file->position + got > kSecondGuidByte) {
        auto& byte = static_cast<unsigned char*>(buffer)[kSecondGuidByte - file->position];
        if (byte == 0x10) {
            byte = 0x11;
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
