// What pages keep in the program's own process. The engine holds some of what a page makes
// in the program rather than in the page's renderer (the bytes of its Blobs, above all), and
// says nowhere which page holds what. So the program's own memory is read at every probe of
// a renderer (renderer_check.h), and what it gained since the reading before is charged to
// the pages whose renderers worked meanwhile, in proportion to the processor time they used;
// what it gives back lowers every charge alike. A page's charge goes with its account.
//
// The C library keeps what the engine frees for its next allocations rather than giving it
// back to the system; so once a charged page is gone, the program hands its free memory
// back at the probes that follow, until it holds what it held before that page's growth.
#pragma once

#include "seam/seam.h"

#include <cstdint>
#include <functional>
#include <map>

namespace vcl {

class TProgramMemory {
public:
    // Reads the program's own memory in bytes (what it shares with no other process); -1
    // when it cannot.
    using TReader = std::function<std::int64_t()>;
    TProgramMemory();
    explicit TProgramMemory(TReader read);

    // An account for one page's renderer, from its first probe to its end.
    int Open();
    // The page is gone, and what it held in the program with it: that memory is no longer
    // counted as the program's growth, in advance of the program giving it back.
    void Close(int account);

    // A probe of the account's renderer, which used cpuTicks of processor time over the
    // probe (-1: not known). Reads the program's memory and charges what it gained.
    void Probed(int account, long cpuTicks);

    // What the account is charged, in bytes.
    std::int64_t Charge(int account) const;
    // How much the program's own memory has grown above the least it held, less what the
    // pages that went held.
    std::int64_t Growth() const;

private:
    struct TAccount {
        double charge = 0;
        long ticks = 0;
    };
    TReader read_;
    std::map<int, TAccount> accounts_;
    int next_ = 0;
    std::int64_t last_ = -1;
    std::int64_t floor_ = -1;
    // What closed accounts held that the program has not given back yet, and for how many
    // more probes it tries to.
    std::int64_t releasing_ = 0;
    int releaseTries_ = 0;
};

extern kelmora::Seam<TProgramMemory> ProgramMemory;

} // namespace vcl
