#include "chm/help_reader.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelmora::chm {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = poll(&p, 1, MsLeft(deadline));
        if (ready > 0) {
            return (p.revents & events) != 0;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool ReceiveAll(int fd, void* buffer, size_t bytes, Clock::time_point deadline) {
    auto* at = static_cast<char*>(buffer);
    while (bytes > 0) {
        if (!WaitFor(fd, POLLIN, deadline)) {
            return false;
        }
        const ssize_t got = recv(fd, at, bytes, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        bytes -= size_t(got);
    }
    return true;
}

bool SendAll(int fd, const void* buffer, size_t bytes, Clock::time_point deadline) {
    const auto* at = static_cast<const char*>(buffer);
    while (bytes > 0) {
        if (!WaitFor(fd, POLLOUT, deadline)) {
            return false;
        }
        const ssize_t put = send(fd, at, bytes, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        at += put;
        bytes -= size_t(put);
    }
    return true;
}

// The request header, with the help file's descriptor passed alongside it.
bool SendHeader(int channel, const protocol::Request& request, int fd, Clock::time_point deadline) {
    if (!WaitFor(channel, POLLOUT, deadline)) {
        return false;
    }
    iovec part{const_cast<protocol::Request*>(&request), sizeof request};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
    ssize_t put;
    do {
        put = sendmsg(channel, &message, MSG_NOSIGNAL);
    } while (put < 0 && errno == EINTR);
    if (put <= 0) {
        return false;
    }
    return size_t(put) == sizeof request ||
           SendAll(channel, reinterpret_cast<const char*>(&request) + put,
                   sizeof request - size_t(put), deadline);
}

// Whether the reader has hung up (died) since its last answer.
bool HungUp(int channel) {
    pollfd p{channel, POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}

} // namespace

Seam<HelpReader> Readers{
    []() { return std::make_unique<HelpReader>(HelpReader::InstalledProgram()); }};

HelpReader& HelpReader::Instance() {
    return Readers.Get();
}

QString HelpReader::InstalledProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kelmora-help-reader");
}

HelpReader::HelpReader(QString program, std::chrono::milliseconds timeLimit)
    : program_(std::move(program)), timeLimit_(timeLimit) {}

HelpReader::~HelpReader() {
    Stop();
}

void HelpReader::Stop() {
    const std::lock_guard lock(mutex_);
    StopLocked();
}

int HelpReader::Starts() const {
    const std::lock_guard lock(mutex_);
    return starts_;
}

HelpReader::Answer HelpReader::Ask(int fd, protocol::Op op, const QByteArray& argument,
                                   quint64 limit) {
    Answer answer;
    if (fd < 0 || quint64(argument.size()) > protocol::kMaxArgument) {
        return answer;
    }
    const std::lock_guard lock(mutex_);
    // A reader that died after its last answer is replaced before it is asked.
    if (channel_ >= 0 && HungUp(channel_)) {
        StopLocked();
    }
    if (channel_ < 0 && !StartLocked()) {
        answer.failed = true;
        return answer;
    }
    if (!ExchangeLocked(fd, op, argument, limit, &answer)) {
        StopLocked();
        answer = Answer{};
        answer.failed = true;
    }
    return answer;
}

bool HelpReader::ExchangeLocked(int fd, protocol::Op op, const QByteArray& argument, quint64 limit,
                                Answer* answer) {
    const Clock::time_point deadline = Clock::now() + timeLimit_;
    protocol::Request request;
    request.op = op;
    request.argumentLength = quint32(argument.size());
    request.limit = limit;
    if (!SendHeader(channel_, request, fd, deadline) ||
        !SendAll(channel_, argument.constData(), size_t(argument.size()), deadline)) {
        return false;
    }
    protocol::Reply reply;
    if (!ReceiveAll(channel_, &reply, sizeof reply, deadline) || reply.length > limit) {
        return false;
    }
    answer->result = reply.result;
    answer->data.resize(qsizetype(reply.length));
    return ReceiveAll(channel_, answer->data.data(), size_t(reply.length), deadline);
}

bool HelpReader::StartLocked() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    const QByteArray program = QFile::encodeName(program_);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reader's standard input is its channel; it gets no other descriptor of ours.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return false;
    }
    pid_ = pid;
    channel_ = ends[0];
    ++starts_;
    return true;
}

void HelpReader::StopLocked() {
    if (channel_ >= 0) {
        close(channel_);
        channel_ = -1;
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

} // namespace kelmora::chm
