// The real browser engine: Qt WebEngine (Chromium). Every pane shares one off-the-record
// profile; pages from saved folders are untrusted, so panes are muted, cannot open windows
// and cannot download.
#pragma once

#include "webbrowser.h"

#include <set>
#include <string>

class QWebEngineProfile;
class QWebEngineView;

namespace vcl {

// The schemes the browser control navigates to; any other address is refused.
const std::set<std::string>& NavigableSchemes();

// The address that opens a local help file's start page; invalid for any other path.
QUrl LocalHelpFileUrl(const std::string& absolutePath);

// The profile every browser control and browser window of the program shares.
QWebEngineProfile* BrowserProfile();

// Opens an address in a new top-level browser window; the window never keeps the program
// running once the main window has closed.
QWebEngineView* OpenBrowserWindow(const QUrl& url);

class TQtWebEngine : public TWebEngine {
public:
    TQtWebEngine();
    QWidget* Window() override;
    void Navigate(const TNavigation& request) override;
    void SetVerticalScrollBarVisible(bool visible) override;
    QWebEngineView* View() const { return view_; }

private:
    QWebEngineView* view_;
};

class TQtWebEngineFactory : public TWebEngineFactory {
public:
    std::unique_ptr<TWebEngine> Create() override { return std::make_unique<TQtWebEngine>(); }
};

} // namespace vcl
