// The real browser engine: Qt WebEngine (Chromium). Every pane and browser window shares one
// off-the-record profile, which refuses downloads and keeps local pages from reaching remote
// addresses (request_guard.h). Pages from saved folders are untrusted (page_policy.h): a pane's
// page asks the user nothing and cannot leave for a remote address (pane_page.h). A browser
// window is a full view the user asked for and behaves as in a browser.
#pragma once

#include "vcl/browser/webbrowser.h"

#include <QElapsedTimer>

class QWebEngineProfile;
class QWebEngineView;

namespace vcl {

// What must be in place before the Qt application exists: the engine's command-line flags
// (no sandbox when running as root, no GPU where there is none, no WebTransport) and the
// help-file scheme. The application runs it as a start-up step.
void PrepareEngine();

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

    // How long a load may go on before the next one takes a fresh page instead.
    static constexpr int StuckLoadMs = 1000;

private:
    void RenewPage();
    QWebEngineView* view_;
    bool scrollBars_ = true;
    QElapsedTimer lastLoad_;
};

class TQtWebEngineFactory : public TWebEngineFactory {
public:
    std::unique_ptr<TWebEngine> Create() override { return std::make_unique<TQtWebEngine>(); }
};

} // namespace vcl
