// Stand-ins for the programs that open addresses on a desktop (xdg-open, gio, the browsers),
// first on PATH: each notes its call in a log instead of starting anything.
#pragma once

#include <string>

namespace testing_support {

// Writes the stand-ins into a folder of their own and puts it first on PATH; clears the
// desktop variables that make Qt pick a desktop's own opener.
void InstallOpenerStubs();

// What the stand-ins were called with so far, one call a line.
std::string OpenerCalls();

} // namespace testing_support
