#include "vcl/browser/idle_renewal.h"

#include "vcl/browser/renderer_policy.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vcl {

namespace idle_queue {

namespace {

struct Pane {
    const void* id;
    std::function<bool()> loading;
    std::function<void()> step; // empty: nothing asked for
};

struct Queue {
    std::vector<Pane> panes;
    std::vector<QPointer<QObject>> former;
    int generation = 0; // only the latest timer acts
    // Something was done since the free memory was last handed back.
    bool worked = false;
};

Queue& queue() {
    static Queue q;
    return q;
}

void runAfter(int ms);

void doOne() {
    Queue& q = queue();
    if (std::any_of(q.panes.begin(), q.panes.end(), [](const Pane& p) { return p.loading(); })) {
        runAfter(RendererLimits->IdleQuietMs);
        return;
    }
    if (!q.former.empty()) {
        QPointer<QObject> former = q.former.front();
        q.former.erase(q.former.begin());
        delete former.data();
        runAfter(RendererLimits->IdleStepMs);
        return;
    }
    auto asking = std::find_if(q.panes.begin(), q.panes.end(),
                               [](const Pane& p) { return static_cast<bool>(p.step); });
    if (asking == q.panes.end()) {
        // A page change frees much of what the former pages held in the program, and the C
        // library keeps it for later allocations; once the panes have settled (spares made,
        // former pages gone) it goes back to the system, so that the program's memory does
        // not creep up with every change.
        if (std::exchange(q.worked, false))
            malloc_trim(0);
        return;
    }
    const std::function<void()> step = std::move(asking->step);
    asking->step = nullptr;
    step();
    q.worked = true;
    runAfter(std::any_of(q.panes.begin(), q.panes.end(),
                         [](const Pane& p) { return static_cast<bool>(p.step); })
                 ? RendererLimits->IdleStepMs
                 : RendererLimits->IdleQuietMs);
}

void runAfter(int ms) {
    if (!QCoreApplication::instance())
        return;
    const int generation = ++queue().generation;
    QTimer::singleShot(ms, QCoreApplication::instance(), [generation] {
        if (generation == queue().generation)
            doOne();
    });
}

} // namespace

void Join(const void* pane, std::function<bool()> loading) {
    queue().panes.push_back({pane, std::move(loading), nullptr});
}

void Leave(const void* pane) {
    std::erase_if(queue().panes, [pane](const Pane& p) { return p.id == pane; });
}

void Request(const void* pane, std::function<void()> step) {
    for (Pane& p : queue().panes)
        if (p.id == pane)
            p.step = std::move(step);
    Activity();
}

void Dispose(QObject* former) {
    queue().former.emplace_back(former);
    Activity();
}

void Activity() {
    queue().worked = true;
    runAfter(RendererLimits->IdleQuietMs);
}

} // namespace idle_queue

} // namespace vcl
