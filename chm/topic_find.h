#pragma once

#include <QString>

#include <functional>

class QWebEnginePage;

namespace kelmora::chm {

// Find in the page for a page that shows the help viewer: the engine's own find would count and
// mark the matches of the side panel too, so the viewer's topic is searched alone
// (topic_find.js). Returns false, and does nothing, for a page that shows no help viewer.
// Otherwise goes to the next (forward) or previous match of `text` and calls `done` with the
// current match (from 1) and the number of matches; an empty text clears the marks.
bool FindInHelpTopic(QWebEnginePage* page, const QString& text, bool forward,
                     std::function<void(int current, int matches)> done);

} // namespace kelmora::chm
