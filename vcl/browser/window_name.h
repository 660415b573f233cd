// The name of a window that the program sends to a page beyond the reach of the one before
// (TNavigationReach::Leaves): the new page finds the name empty, not what the former page
// left there.
#pragma once

class QWebEnginePage;

namespace vcl {

// The document of the load the page is given next has an empty window name before any of its
// own scripts run. Called before that load starts: the engine hands a page's scripts to a
// renderer when it makes the frame that will show the load's document, and a load into
// another renderer process makes that frame before it is asked whether the load may go.
void ForgetWindowName(QWebEnginePage* page);

} // namespace vcl
