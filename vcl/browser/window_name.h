// The name of a window that the program sends to a page beyond the reach of the one before
// (TNavigationReach::Leaves): the new page finds the name empty, not what the former page
// left there.
#pragma once

class QUrl;
class QWebEnginePage;

namespace vcl {

// The document of the load to `url` that starts now in the page's main frame has an empty
// window name before any of its own scripts run.
void ForgetWindowName(QWebEnginePage* page, const QUrl& url);

} // namespace vcl
