// A bound on how fast a page may write to its console. Nothing reads the messages, but each
// one is carried from the page's renderer to the program and handled there, and a page that
// writes without end (a worker's loop, a frame's console) sends them faster than they are
// handled: they pile up in the renderer and in the program. A page that writes more than
// the limit within its window (renderer_policy.h) is flooding, and its page loses its
// renderer (page_policy.h), as a renderer past its memory budget does.
#pragma once

#include <cstdint>

namespace vcl {

class TConsoleBound {
public:
    // The limit and window of the renderer limits in use.
    TConsoleBound();
    TConsoleBound(int limit, int windowMs);
    // Counts one message that arrived at nowMs (a steady clock). True once: for the message
    // that makes more than the limit within one window, which starts at the first message
    // after the last window ended.
    bool Count(std::int64_t nowMs);
    // Counts one message that arrives now.
    bool Count();

private:
    int limit_;
    int windowMs_;
    std::int64_t windowStart_ = 0;
    int count_ = 0;
    bool flooded_ = false;
};

} // namespace vcl
