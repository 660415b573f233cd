// The one path from Qt's event loop into the programs' handlers. Whatever Qt dispatches to the
// layer's controls (a click, a key, a change of folder) reaches the program through Fire, which
// shows what the handler lets escape (the application shows it in the default error box); the
// program goes on. A change the program itself makes runs its handler through Call, and what
// that raises goes back to the program, as any other call's exception does.
#pragma once

#include "seam/seam.h"
#include "vcl/sysutils.h"

#include <exception>
#include <utility>

namespace vcl {

// Shows what an event's handler let escape. The application puts its error box in place for
// its life; without an application the message goes to the standard error stream.
class TEventErrors {
public:
    virtual ~TEventErrors() = default;
    virtual void Show(const std::exception& e);
};

// The one in use (the standard error stream unless a scope has replaced it).
extern kelmora::Seam<TEventErrors> EventErrors;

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
        EventErrors->Show(e);
    } catch (...) {
        EventErrors->Show(Exception("不明なエラーが発生しました。"));
    }
}

// Fires an event from Qt's event loop: its handler, when one is bound, guarded as above.
template <class Event, class Arg, class... Args>
void Fire(const Event& event, Arg&& sender, Args&&... args) {
    if (event)
        Fire([&] { event(std::forward<Arg>(sender), std::forward<Args>(args)...); });
}

} // namespace vcl
