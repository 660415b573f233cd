// Work the panes do while the program is idle. A renderer keeps part of every page it shows,
// so a pane's renderer must be renewed now and then (renderer_policy.h); done when the pane
// is given its next page, the renderer's start falls on the user's wait. So a pane whose
// renderer holds what heavy pages left behind prepares a spare while the user looks at the
// panes (a fresh page and renderer that takes the pane's next address). The queue does one pane's
// step at a time, once no pane has started or ended a load for a while and none is loading,
// so that the panes' own pages and the user's actions always come first. Once it has nothing
// left to do, the program hands the memory freed meanwhile back to the system.
#pragma once

#include <functional>

class QObject;

namespace vcl {

namespace idle_queue {

// A pane takes part while it lives: `loading` tells whether its page is loading (nothing is
// done then).
void Join(const void* pane, std::function<bool()> loading);
void Leave(const void* pane);
// Asks for `step` to be called once the panes are quiet; a later request replaces it.
void Request(const void* pane, std::function<void()> step);
// Deletes a page the pane no longer needs (and its renderer with it) once the panes are
// quiet, before any other step: a spare dropped, or a page replaced before it showed, while
// the panes load their pages, whose teardown would otherwise hold them up.
void Dispose(QObject* former);
// A pane started or finished a load: the quiet time starts again.
void Activity();

} // namespace idle_queue

} // namespace vcl
