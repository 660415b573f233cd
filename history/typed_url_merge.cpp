#include "history/typed_url_merge.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace kelmora::history {

std::vector<std::string> MergeTypedUrls(std::vector<TypedVisit> visits, std::size_t limit) {
    std::stable_sort(visits.begin(), visits.end(), [](const TypedVisit& a, const TypedVisit& b) {
        return a.last_visit_us > b.last_visit_us;
    });

    std::vector<std::string> urls;
    std::unordered_set<std::string_view> seen;
    for (const auto& visit : visits) {
        if (urls.size() >= limit) {
            break;
        }
        if (seen.insert(visit.url).second) {
            urls.push_back(visit.url);
        }
    }
    return urls;
}

} // namespace kelmora::history
