#include "vcl/browser/renewal_round.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace vcl {

namespace renewal_round {

namespace {

struct Pane {
    const void* id;
    std::function<bool()> due;
};

struct Round {
    std::vector<Pane> panes;
    // The panes that were due when this pass was first asked; none: not asked in this pass.
    std::optional<std::vector<const void*>> due;
};

Round& round() {
    static Round r;
    return r;
}

const std::vector<const void*>& dueNow() {
    Round& r = round();
    if (r.due)
        return *r.due;
    r.due.emplace();
    for (const Pane& p : r.panes)
        if (p.due())
            r.due->push_back(p.id);
    // A pane renewed at this change is due no more once it has its fresh renderer, but the
    // panes asking after it are still in the same change: what was due holds for the pass.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { round().due.reset(); });
    return *r.due;
}

} // namespace

void Join(const void* pane, std::function<bool()> due) {
    round().panes.push_back({pane, std::move(due)});
}

void Leave(const void* pane) {
    Round& r = round();
    std::erase_if(r.panes, [pane](const Pane& p) { return p.id == pane; });
    if (r.due)
        std::erase(*r.due, pane);
}

bool OthersRenewing(const void* pane) {
    const std::vector<const void*>& due = dueNow();
    const bool others =
        std::any_of(due.begin(), due.end(), [pane](const void* p) { return p != pane; });
    // Without an event loop there is no pass to hold the answer for.
    if (!QCoreApplication::instance())
        round().due.reset();
    return others;
}

} // namespace renewal_round

} // namespace vcl
