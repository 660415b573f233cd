#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace kelmora::history {

// Sort key for a visit whose time the browser did not record: older than any real visit.
inline constexpr std::int64_t kUnknownVisitTime = std::numeric_limits<std::int64_t>::min();

// One typed address with the time of its last visit, in microseconds since 1970-01-01 UTC.
struct TypedVisit {
    std::string url;
    std::int64_t last_visit_us = kUnknownVisitTime;

    friend bool operator==(const TypedVisit&, const TypedVisit&) = default;
};

} // namespace kelmora::history
