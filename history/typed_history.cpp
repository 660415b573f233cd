#include "history/typed_history.h"

#include "history/chromium_profiles.h"
#include "history/firefox_profiles.h"
#include "history/history_database.h"
#include "history/typed_url_merge.h"

#include <cstdio>

namespace kelmora::history {

void ReportOnStandardError(const HistoryError& error) {
    std::fprintf(stderr, "kelmora: typed addresses skipped: %s\n", error.what());
}

std::vector<std::string> ReadTypedUrls(const std::filesystem::path& home, std::size_t limit,
                                       const SkippedDatabase& skipped) {
    std::vector<TypedVisit> visits;
    const auto add = [&](const std::filesystem::path& file, const TypedUrlSource& source) {
        try {
            auto found = ReadTypedVisits(file, source);
            visits.insert(visits.end(), std::make_move_iterator(found.begin()),
                          std::make_move_iterator(found.end()));
        } catch (const HistoryError& e) {
            skipped(e);
        }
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
