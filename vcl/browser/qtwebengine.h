// The real browser engine: Qt WebEngine (Chromium). Every pane and browser window shares one
// off-the-record profile, which refuses downloads and keeps local pages from reaching remote
// addresses (request_guard.h). Pages from saved folders are untrusted (page_policy.h): a pane's
// page asks the user nothing and cannot leave for a remote address (pane_page.h). A browser
// window is a full view the user asked for and behaves as in a browser (browser_window.h).
#pragma once

#include "vcl/browser/renderer_check.h"
#include "vcl/browser/webbrowser.h"

#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QWebEngineView;

namespace vcl {

class TFindBar;
class TPanePage;
class TPageZoom;
class TPointerInput;

// What must be in place before the Qt application exists: the engine's command-line flags
// (no sandbox when running as root, no GPU where there is none, no WebTransport, caps on
// each page's script heap) and the help-file scheme. The application runs it as a start-up
// step.
void PrepareEngine();

// The cap on the script heap of every page (in MB): a page that keeps allocating objects
// past it ends its renderer.
constexpr int ScriptHeapMegabytes = 512;
// The most each half of a page's young script heap may take (in MB), where the script
// engine's own default lets it grow to several times that. Saved pages' scripts are small;
// left to grow, the young heap made a renderer hold about 1 MB more for every small page it
// showed until a collection, and so come due for renewal at every third page.
constexpr int ScriptYoungHeapMegabytes = 1;

// A pane's browser. Its page, and with it the engine's renderer process, exists only from
// the first address the pane is given: the opener, which only ever opens new windows, never
// starts a renderer. When the pane's renderer is kept and when it is renewed (a fresh page
// in a fresh renderer) is decided by its policy (renderer_policy.h); this class gathers what
// the policy decides on and carries out what it says. A fresh renderer made while the panes
// are idle (idle_renewal.h) is a spare: a page with no view, whose renderer draws nothing
// while it waits, which takes the pane's next address. The former page then goes at once,
// its last frame shown in its place, and the spare's page, put in the pane's view, takes the
// still's place once the view has drawn that page loaded, so that the user never sees a page
// load, no page is loaded twice, and the pane never holds two renderers with pages.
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
    // The view of the pane's page.
    QWebEngineView* View() const { return view_; }
    // The find bar of a control with a browser's keys; null without them.
    TFindBar* FindBar() const { return findBar_; }

private:
    // A page of the pane's, with the check of its renderer; the serial tells it from the
    // pane's other pages.
    struct TPagePart {
        TPanePage* page = nullptr;
        TRendererCheck* check = nullptr;
        int serial = 0;
    };
    void EnsurePage();
    void RenewPage();
    TPagePart MakePage();
    void LosePage(int serial);
    // What the pane knows about itself, for its policy.
    TPaneFacts Facts() const;
    // The policy's word on the page of `serial` (the pane's or its spare's) at `moment`.
    TRendererDecision Decide(TRendererMoment moment, int serial, const TPaneFacts& facts) const;
    // Whether the pane's renderer would be renewed at its next page, its start on the wait
    // (no spare stands ready).
    bool DueAtClick() const;
    // Whether the pane's page is loading (a stuck load holds nothing up).
    bool Loading() const;
    void Probed(int serial);
    void Flooded(int serial);
    void AskForIdleRenewal();
    void PrepareSpare();
    // The spare takes the pane's next address.
    void TakeSpare();
    // Puts a still of the view's page on top.
    void HoldStill();
    // Puts the view on top once it has drawn its loaded page.
    void ShowWhenDrawn();
    // Puts the view on top, in place of the still, once a spare's page has loaded.
    void ShowCurrent();
    void DropSpare();
    // The control's window: the pane's view, and the still on top of it while there is one.
    // The pane owns it, wherever it is shown: everything that calls back into the pane (its
    // pages and their signals, the spare's timers, the renderer checks) lives in it and goes
    // with the pane. One that its parent took down first is not deleted again.
    QPointer<QWidget> frame_;
    QWebEngineView* view_;
    // The former page's last frame, on top of the view while a spare that took the pane's
    // address loads.
    QLabel* still_ = nullptr;
    TPanePage* page_ = nullptr;
    // A fresh page and renderer, made while idle, for the pane's next address.
    TPagePart spare_;
    int serials_ = 0;
    int current_ = 0; // the serial of page_
    TRendererCheck* check_ = nullptr;
    TPageZoom* zoom_;
    TPointerInput* pointer_;
    TFindBar* findBar_ = nullptr;
    bool scrollBars_ = true;
    bool keepsHistory_ = false;
    QElapsedTimer lastLoad_;
    // What tells of the frames the view draws once a spare's page has loaded.
    QMetaObject::Connection drawing_;
    int heavyRenewals_ = 0;
};

class TQtWebEngineFactory : public TWebEngineFactory {
public:
    std::unique_ptr<TWebEngine> Create() override { return std::make_unique<TQtWebEngine>(); }
};

} // namespace vcl
