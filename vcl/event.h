// The one path from Qt's event loop into the programs' handlers. Whatever Qt dispatches to the
// layer's controls (a click, a key, a change of folder) reaches the program through Fire, which
// shows what the handler lets escape in the default error box; the program goes on. A change
// the program itself makes runs its handler through Call, and what that raises goes back to
// the program, as any other call's exception does.
#pragma once

#include "vcl/application.h"

#include <exception>
#include <utility>

namespace vcl {

// Runs an event's handler, when one is bound, for a change the program made.
template <class Event, class... Args> void Call(const Event& event, Args&&... args) {
    if (event)
        event(std::forward<Args>(args)...);
}

// Runs what Qt dispatched: an action of the layer that may raise or fire events itself.
template <class F> void Fire(F&& action) {
    try {
        std::forward<F>(action)();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception("An unknown error occurred."));
    }
}

// Fires an event from Qt's event loop: its handler, when one is bound, guarded as above.
template <class Event, class Arg, class... Args>
void Fire(const Event& event, Arg&& sender, Args&&... args) {
    if (event)
        Fire([&] { event(std::forward<Arg>(sender), std::forward<Args>(args)...); });
}

} // namespace vcl
