// How far a page's own loads may reach on this machine (page_policy.h): a local page reads the
// files of its own folder and below, a help topic the help files of its own folder, and
// neither reaches any other local file or help file.
#pragma once

#include <QUrl>

namespace vcl {

// Whether a page whose top-level document is `firstParty` may load `target` (a stylesheet,
// image, script, frame, worker, XHR or fetch). Addresses that are neither files nor help
// topics are left to the other rules. Paths are compared after resolving links and "..", so
// a link inside the folder cannot lead out of it.
bool WithinReach(const QUrl& firstParty, const QUrl& target);

// The reach of a window's navigations (a pane's, a browser window's). Local documents all
// share one origin in the engine, so a page reads whatever another window or frame it can
// reach shows: the window, its frames and the windows opened from it therefore go only
// within the reach of the page the program last loaded there, whoever starts the
// navigation (the page, a page in another window, the page's history).
class TNavigationReach {
public:
    // Whether a navigation to `target` may go. A load of the program's own goes where it is
    // sent and sets the reach for what follows.
    bool Admits(const QUrl& target, bool programsOwn);
    // Whether a load of the program's own to `target` leaves the reach of the page it last
    // loaded: a local document or help topic outside it, or a page of the web after a local
    // one, or the other way round. Within the reach, as between web pages, the window's name
    // goes along (the engine clears it between sites); beyond it, it does not, since a page
    // may write there what it read for the next page to find.
    bool Leaves(const QUrl& target) const;
    // A window that a page opens goes within the reach of the window it was opened from.
    void Inherit(const TNavigationReach& opener) { home_ = opener.home_; }

private:
    QUrl home_;
};

} // namespace vcl
