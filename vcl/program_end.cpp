#include "vcl/program_end.h"

#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace vcl {

namespace {

volatile std::sig_atomic_t endCode = 0;

// Writes a line with only what a signal handler may call.
void say(const char* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, n);
}

void endOnCrash(int) {
    say("kelmora: the browser engine failed while the program was ending; it ends as asked\n");
    _exit(endCode);
}

} // namespace

void GuardTheEnd(int exitCode, std::chrono::milliseconds limit) {
    endCode = exitCode;
    struct sigaction action {};
    action.sa_handler = endOnCrash;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(s, &action, nullptr);
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        say("kelmora: the browser engine did not finish in time; the program ends as asked\n");
        std::fflush(nullptr);
        _exit(endCode);
    }).detach();
}

} // namespace vcl
