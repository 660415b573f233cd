// The profile every browser control and browser window of the program shares: off the record,
// with the request guard (request_guard.h) and the help-file scheme, refusing downloads. The
// browser windows the program opened, then the profile, go away before the Qt application.
#pragma once

class QWebEngineProfile;
class QWidget;

namespace vcl {

QWebEngineProfile* BrowserProfile();

// Keeps a browser window until the end of the program, where it is destroyed before the
// profile its pages stand on (a window the user closes deletes itself before that).
void KeepBrowserWindow(QWidget* window);

} // namespace vcl
