#pragma once

#include "history/typed_visit.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelmora::history {

// The addresses of `visits` newest first, each once (its newest visit counts), at most `limit`.
// Visits with the same time keep the order they are given in.
std::vector<std::string> MergeTypedUrls(std::vector<TypedVisit> visits, std::size_t limit);

} // namespace kelmora::history
