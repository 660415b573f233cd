// The engine's processes share memory through files in /dev/shm. When it is full, every
// renderer ends as it starts and every pane stays blank with nothing said; the program says
// once, in an error box, what is wrong and what to do.
#pragma once

#include "seam/seam.h"

#include <cstdint>

namespace vcl {

class TSharedMemorySpace {
public:
    virtual ~TSharedMemorySpace() = default;
    // The bytes that can still be written to /dev/shm; -1 when that cannot be told.
    virtual std::int64_t AvailableBytes() const;

    // Shows the error box, from the event loop, the first time it finds /dev/shm nearly full:
    // once per run however many panes are given pages or lose their renderers.
    void Check();

    // Less than this is nearly full: each pane's renderer takes a few MB of it.
    static constexpr std::int64_t NearlyFullBytes = std::int64_t(8) << 20;

private:
    bool told_ = false;
};
extern kelmora::Seam<TSharedMemorySpace> SharedMemorySpace;

// The text of the box.
extern const char* const SharedMemoryFullMessage;

} // namespace vcl
