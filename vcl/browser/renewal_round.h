// The panes' renewals at a page change. The panes are given their pages together, and the
// change is as slow as its slowest pane: a pane whose renderer is renewed at the click puts
// that renderer's start on the user's wait. Renderers that grow alike come due at nearly the
// same change, but not quite, and each renewed on its own change would make most changes
// slow. So at a change where one pane's renderer is renewed at the click, those that have
// grown a good part of the way are renewed with it (renderer_policy.h), and the next changes
// need no renewal.
#pragma once

#include <functional>

namespace vcl {

namespace renewal_round {

// A pane takes part while it lives: `due` tells whether its renderer would be renewed at its
// next page, its start on the wait (not one a spare stands ready for).
void Join(const void* pane, std::function<bool()> due);
void Leave(const void* pane);
// Whether another pane's renderer is renewed at the click in this change: whether one was
// due when the first pane of this pass of the event loop asked. Asked anew in the next pass.
bool OthersRenewing(const void* pane);

} // namespace renewal_round

} // namespace vcl
