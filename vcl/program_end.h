// The end of a program: once its message loop has ended with an exit code, the clean-up that
// follows (the forms, the browser engine and its threads, the Qt application) can no longer
// change how the program ends. A clean-up that hangs (an engine worker stuck in a read) or
// crashes (an engine thread still running while the others are joined) ends the process at
// once with that exit code; nothing is left to save by then.
#pragma once

#include <chrono>

namespace vcl {

// How long the clean-up after the message loop may take.
inline constexpr std::chrono::seconds CleanUpLimit{5};

// Called once, when the message loop has ended with `exitCode`.
void GuardTheEnd(int exitCode, std::chrono::milliseconds limit = CleanUpLimit);

} // namespace vcl
