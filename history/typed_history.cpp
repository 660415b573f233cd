#include "history/typed_history.h"

#include "history/chromium_profiles.h"
#include "history/firefox_profiles.h"
#include "history/history_database.h"
#include "history/typed_url_merge.h"

namespace kelmora::history {

std::vector<std::string> ReadTypedUrls(const std::filesystem::path& home, std::size_t limit) {
    std::vector<TypedVisit> visits;
    const auto add = [&visits](const std::filesystem::path& file, const TypedUrlSource& source) {
        auto found = ReadTypedVisits(file, source);
        visits.insert(visits.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    };
    for (const auto& profile : FindFirefoxProfiles(home)) {
        add(profile / "places.sqlite", kFirefoxTypedUrls);
    }
    for (const auto& profile : FindChromiumProfiles(home)) {
        add(profile / "History", kChromiumTypedUrls);
    }
    return MergeTypedUrls(std::move(visits), limit);
}

} // namespace kelmora::history
