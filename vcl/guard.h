// The one door from Qt's event loop into the programs' handlers: whatever a handler lets
// escape is shown in the default error box and the program goes on.
#pragma once

#include "application.h"

#include <exception>
#include <utility>

namespace vcl {

template <class F> void Guarded(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception("An unknown error occurred."));
    }
}

} // namespace vcl
