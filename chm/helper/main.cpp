// kelmora-help-reader: parses help files for the programs, in a process of its own, so that a
// damaged file costs one request rather than the program. It talks to its program over the
// stream socket on its standard input (see chm/help_protocol.h), receives every help file as
// a read-only descriptor and opens nothing itself.
#include "chm/help_protocol.h"
#include "chm/helper/mspack_archive.h"

#include <cstring>
#include <list>
#include <memory>
#include <string>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kelmora::chm::helper::MspackArchive;
namespace protocol = kelmora::chm::protocol;

constexpr int kChannel = 0;
// Decompressing needs a window of at most 2 MB and the object asked for; the program never
// asks for objects anywhere near this.
constexpr rlim_t kAddressSpace = 1024ull * 1024 * 1024;
// A few help files stay open between requests: a topic's images and stylesheets come in a burst.
constexpr size_t kOpenFiles = 4;

void Harden() {
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit memory{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

bool ReadFully(int fd, void* buffer, size_t bytes) {
    auto* at = static_cast<char*>(buffer);
    while (bytes > 0) {
        const ssize_t got = read(fd, at, bytes);
        if (got <= 0) {
            return false;
        }
        at += got;
        bytes -= size_t(got);
    }
    return true;
}

bool WriteFully(int fd, const void* buffer, size_t bytes) {
    const auto* at = static_cast<const char*>(buffer);
    while (bytes > 0) {
        const ssize_t put = send(fd, at, bytes, MSG_NOSIGNAL);
        if (put <= 0) {
            return false;
        }
        at += put;
        bytes -= size_t(put);
    }
    return true;
}

// The request header and the descriptor that came with it (-1 when none did).
bool ReceiveHeader(protocol::Request* request, int* fd) {
    *fd = -1;
    iovec part{request, sizeof *request};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(kChannel, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0) {
        return false;
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(fd, CMSG_DATA(c), sizeof(int));
        }
    }
    return size_t(got) == sizeof *request ||
           ReadFully(kChannel, reinterpret_cast<char*>(request) + got,
                     sizeof *request - size_t(got));
}

// The open help files, most recently used first, known by the identity of their file.
class OpenArchives {
public:
    // The archive for the file behind `fd`, which is taken over; null when it is not a help file.
    MspackArchive* Get(int fd) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            return nullptr;
        }
        const Key key{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                      info.st_mtim.tv_nsec};
        for (auto it = open_.begin(); it != open_.end(); ++it) {
            if (it->key == key) {
                close(fd);
                open_.splice(open_.begin(), open_, it);
                return open_.front().archive.get();
            }
        }
        std::unique_ptr<MspackArchive> archive = MspackArchive::Open(fd);
        if (!archive) {
            return nullptr;
        }
        open_.push_front({key, std::move(archive)});
        if (open_.size() > kOpenFiles) {
            open_.pop_back();
        }
        return open_.front().archive.get();
    }

private:
    struct Key {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::unique_ptr<MspackArchive> archive;
    };
    std::list<Entry> open_;
};

protocol::Result ResultOf(MspackArchive::Status status) {
    switch (status) {
    case MspackArchive::Status::Ok:
        return protocol::Result::Ok;
    case MspackArchive::Status::Missing:
        return protocol::Result::Missing;
    case MspackArchive::Status::TooLarge:
        return protocol::Result::TooLarge;
    case MspackArchive::Status::Corrupt:
        break;
    }
    return protocol::Result::Corrupt;
}

protocol::Result Answer(OpenArchives& archives, const protocol::Request& request, int fd,
                        const std::string& argument, std::string* data) {
    if (fd < 0) {
        return protocol::Result::BadRequest;
    }
    MspackArchive* archive = archives.Get(fd);
    if (archive == nullptr) {
        return protocol::Result::NotHelpFile;
    }
    switch (request.op) {
    case protocol::Op::Probe:
        return protocol::Result::Ok;
    case protocol::Op::List:
        for (const std::string& path : archive->List()) {
            if (data->size() + path.size() + 1 > request.limit) {
                return protocol::Result::TooLarge;
            }
            data->append(path).push_back('\0');
        }
        return protocol::Result::Ok;
    case protocol::Op::Read:
        return ResultOf(archive->Read(argument, request.limit, data));
    }
    return protocol::Result::BadRequest;
}

} // namespace

int main() {
    Harden();
    OpenArchives archives;
    for (;;) {
        protocol::Request request;
        int fd = -1;
        if (!ReceiveHeader(&request, &fd)) {
            return 0;
        }
        if (request.magic != protocol::kMagic || request.argumentLength > protocol::kMaxArgument) {
            return 1;
        }
        std::string argument(request.argumentLength, '\0');
        if (!ReadFully(kChannel, argument.data(), argument.size())) {
            return 0;
        }
        std::string data;
        protocol::Reply reply;
        reply.result = Answer(archives, request, fd, argument, &data);
        if (reply.result != protocol::Result::Ok) {
            data.clear();
        }
        reply.length = data.size();
        if (!WriteFully(kChannel, &reply, sizeof reply) ||
            !WriteFully(kChannel, data.data(), data.size())) {
            return 0;
        }
    }
}
