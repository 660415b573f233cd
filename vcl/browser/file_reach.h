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

} // namespace vcl
