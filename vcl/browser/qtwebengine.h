// The real browser engine: Qt WebEngine (Chromium). Every pane and browser window shares one
// off-the-record profile, which refuses downloads and keeps local pages from reaching remote
// addresses (request_guard.h). Pages from saved folders are untrusted (page_policy.h): a pane's
// page asks the user nothing and cannot leave for a remote address (pane_page.h). A browser
// window is a full view the user asked for and behaves as in a browser (browser_window.h).
#pragma once

#include "vcl/browser/renderer_check.h"
#include "vcl/browser/webbrowser.h"

#include <QElapsedTimer>

#include <cstdint>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace vcl {

class TBrowserWindow;
class TFindBar;
class TPageZoom;
class TPointerInput;

// What must be in place before the Qt application exists: the engine's command-line flags
// (no sandbox when running as root, no GPU where there is none, no WebTransport, a cap on
// each page's script heap) and the help-file scheme. The application runs it as a start-up
// step.
void PrepareEngine();

// The cap on the script heap of every page (in MB): a page that keeps allocating objects
// past it ends its renderer.
constexpr int ScriptHeapMegabytes = 512;

// The profile every browser control and browser window of the program shares.
QWebEngineProfile* BrowserProfile();

// Opens an address in a new browser window (browser_window.h).
TBrowserWindow* OpenBrowserWindow(const QUrl& url);

// A pane's browser. Its page, and with it the engine's renderer process, exists only from
// the first address the pane is given: the opener, which only ever opens new windows, never
// starts a renderer. A pane's page is renewed (a fresh page in a fresh renderer) when its
// renderer is stuck or busy at the moment it is given its next address, when its renderer
// passes its memory budget or its page floods its console (console_bound.h), and, unless the
// control has a browser's keys (and so a history the user goes back in), when its renderer
// has grown past what its first page took, or right after heavy pages, so that what a
// renderer accumulates while paging goes away with it. A renderer that holds what heavy pages
// leave behind is renewed while the program is idle where it can be (idle_renewal.h): the
// pane loads its page again in a fresh renderer, in a view of its own under the shown one,
// and that view takes the shown one's place once its page has loaded; so the next page goes
// to a renderer that holds one page.
class TQtWebEngine : public TWebEngine {
public:
    TQtWebEngine();
    ~TQtWebEngine() override;
    QWidget* Window() override;
    void Navigate(const TNavigation& request) override;
    void SetVerticalScrollBarVisible(bool visible) override;
    void SetFitWidth(int cssPixels) override;
    void Zoom(int direction) override;
    double ZoomFactor() const override;
    void SetZoomWheelHandler(std::function<void(int)> handler) override;
    void EnableBrowserKeys() override;
    // The view that shows the pane's page; a renewal while idle puts another in its place.
    QWebEngineView* View() const { return view_; }
    // The find bar of a control with a browser's keys; null without them.
    TFindBar* FindBar() const { return findBar_; }

    // How long a load may go on before the next one takes a fresh page instead.
    static constexpr int StuckLoadMs = 1000;
    // A renderer that grew by more than this over its first page or two held heavy pages: the
    // pane's next HeavyRenewals pages each come in a fresh renderer, and then the pane
    // measures again.
    static constexpr std::int64_t HeavyPageBytes = std::int64_t(4) << 20;
    static constexpr int HeavyRenewals = 10;
    // How long a renewal while idle may take to load the page again before it is given up.
    static constexpr int CopyLoadMs = 5000;
    // After the copy has loaded, time for its first frame before it is shown.
    static constexpr int CopyPaintMs = 100;

private:
    // A page of the pane's in a view, with the check of its renderer; the serial tells it
    // from the pane's other pages.
    struct TPagePart {
        QWebEngineView* view = nullptr;
        QWebEnginePage* page = nullptr;
        TRendererCheck* check = nullptr;
        int serial = 0;
    };
    void EnsurePage();
    void RenewPage();
    TPagePart MakePage(QWebEngineView* view);
    void LosePage(int serial);
    // Whether the renderer grew as heavy pages make it grow, or is owed renewals for them.
    bool HoldsHeavyPages() const;
    // Whether the shown page is at its top and the user is not using the pane.
    bool Untouched() const;
    bool Loading() const;
    // Whether the page has been loading for longer than a page may take.
    bool LoadOverdue() const;
    // Whether the pane owes its renderer a renewal for heavy pages.
    bool OwesHeavyRenewal() const;
    void AskForIdleRenewal();
    void RenewWhileIdle();
    void SwapInCopy(int serial);
    void DropCopy();
    // Whether the renderer has kept so much of the pages it showed that the next page should
    // come in a fresh one.
    bool KeepsTooMuch();
    QWidget* frame_; // the control's window: the pane's view, and a renewal's under it
    QWebEngineView* view_;
    QWebEnginePage* page_ = nullptr;
    // The pane's page loading again in a fresh renderer, while idle.
    TPagePart copy_;
    int serials_ = 0;
    int current_ = 0; // the serial of page_
    TRendererCheck* check_ = nullptr;
    TPageZoom* zoom_;
    TPointerInput* pointer_;
    TFindBar* findBar_ = nullptr;
    bool scrollBars_ = true;
    bool keepsHistory_ = false;
    QElapsedTimer lastLoad_;
    int heavyRenewals_ = 0;
};

class TQtWebEngineFactory : public TWebEngineFactory {
public:
    std::unique_ptr<TWebEngine> Create() override { return std::make_unique<TQtWebEngine>(); }
};

} // namespace vcl
