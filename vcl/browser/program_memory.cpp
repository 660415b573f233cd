#include "vcl/browser/program_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace vcl {

kelmora::Seam<TProgramMemory> ProgramMemory{[] { return std::make_unique<TProgramMemory>(); }};

namespace {

// The resident pages of this process that are its own (statm: resident less the pages
// backed by files or shared memory). Reading statm costs no walk over the mappings.
// A page's growth below this is not worth a walk over the C library's free memory.
constexpr std::int64_t ReleaseMinBytes = std::int64_t(8) << 20;
// How many probes try to give a closed account's memory back: the engine frees a page's
// Blobs once its renderer has ended, a moment after the page went.
constexpr int ReleaseTries = 40;

std::int64_t ownResident() {
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f)
        return -1;
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    const int read = std::fscanf(f, "%lld %lld %lld", &size, &resident, &shared);
    std::fclose(f);
    if (read != 3 || resident < shared || shared < 0)
        return -1;
    return (resident - shared) * sysconf(_SC_PAGESIZE);
}

} // namespace

TProgramMemory::TProgramMemory() : TProgramMemory(ownResident) {}

TProgramMemory::TProgramMemory(TReader read) : read_(std::move(read)) {}

int TProgramMemory::Open() {
    accounts_[++next_] = {};
    return next_;
}

void TProgramMemory::Close(int account) {
    auto it = accounts_.find(account);
    if (it == accounts_.end())
        return;
    const auto charge = static_cast<std::int64_t>(it->second.charge);
    accounts_.erase(it);
    if (floor_ >= 0)
        floor_ += charge;
    if (charge >= ReleaseMinBytes) {
        releasing_ += charge;
        releaseTries_ = ReleaseTries;
    }
}

void TProgramMemory::Probed(int account, long cpuTicks) {
    auto it = accounts_.find(account);
    if (it == accounts_.end())
        return;
    it->second.ticks = std::max(0L, cpuTicks);
    if (releaseTries_ > 0) {
        malloc_trim(0);
        --releaseTries_;
    }
    const std::int64_t now = read_();
    if (now < 0)
        return;
    if (last_ >= 0 && now < last_)
        releasing_ = std::max<std::int64_t>(0, releasing_ - (last_ - now));
    if (releasing_ == 0)
        releaseTries_ = 0;
    const std::int64_t change = last_ < 0 ? 0 : now - last_;
    last_ = now;
    // The least the program held, raised by what went with closed accounts until the
    // program gives it back.
    floor_ = floor_ < 0 ? now : std::min(floor_, now);
    double charged = 0;
    long ticks = 0;
    for (const auto& [id, a] : accounts_) {
        charged += a.charge;
        ticks += a.ticks;
    }
    if (change > 0 && ticks > 0) {
        for (auto& [id, a] : accounts_)
            a.charge += static_cast<double>(change) * static_cast<double>(a.ticks) / ticks;
    } else if (change < 0 && charged > 0) {
        const double kept = std::max(0.0, (charged + static_cast<double>(change)) / charged);
        for (auto& [id, a] : accounts_)
            a.charge *= kept;
    }
}

std::int64_t TProgramMemory::Charge(int account) const {
    auto it = accounts_.find(account);
    return it == accounts_.end() ? 0 : static_cast<std::int64_t>(it->second.charge);
}

std::int64_t TProgramMemory::Growth() const {
    return last_ < 0 || floor_ < 0 ? 0 : std::max<std::int64_t>(0, last_ - floor_);
}

} // namespace vcl
