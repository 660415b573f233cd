#include "vcl/browser/qtwebengine.h"

#include "chm/chm_scheme.h"
#include "vcl/application.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/page_zoom.h"
#include "vcl/browser/pane_page.h"
#include "vcl/browser/request_guard.h"
#include "vcl/browser/shared_memory.h"

#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <vector>

namespace vcl {

Seam<TWebEngineFactory> WebEngineFactory{
    []() -> std::unique_ptr<TWebEngineFactory> { return std::make_unique<TQtWebEngineFactory>(); }};

namespace {

// Every program that can create a browser control links this file, through the factory above,
// and so has its engine prepared before its Qt application exists.
[[maybe_unused]] const bool engineStep = (TApplication::AddStartupStep(&PrepareEngine), true);

struct BrowserState {
    QWebEngineProfile* profile = nullptr;
    std::vector<QPointer<TBrowserWindow>> windows;
};

BrowserState& state() {
    static BrowserState s;
    return s;
}

// Destroys the browser windows, then the profile, before the Qt application goes away.
void shutDown() {
    BrowserState& s = state();
    for (auto& w : s.windows)
        delete w.data();
    s.windows.clear();
    delete s.profile;
    s.profile = nullptr;
}

// A pane's view. A view without a page makes a default one as soon as it is shown (and that
// page starts a renderer); this one waits until the engine gives it its page.
class TPaneView : public QWebEngineView {
public:
    TPaneView() { setAcceptDrops(false); }
    void Adopt(QWebEnginePage* page) {
        hasPage_ = true;
        setPage(page);
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (hasPage_)
            QWebEngineView::showEvent(event);
        else
            QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        if (hasPage_)
            QWebEngineView::hideEvent(event);
        else
            QWidget::hideEvent(event);
    }

private:
    bool hasPage_ = false;
};

} // namespace

QWebEngineProfile* BrowserProfile() {
    BrowserState& s = state();
    if (!s.profile) {
        s.profile = new QWebEngineProfile();
        GuardProfile(s.profile);
        kelmora::chm::InstallHandler(s.profile);
        s.profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s.profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        // The programs write no files: downloads are refused.
        QObject::connect(s.profile, &QWebEngineProfile::downloadRequested, s.profile,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        if (Application)
            Application->AddShutdownHook(shutDown);
    }
    return s.profile;
}

TBrowserWindow* OpenBrowserWindow(const QUrl& url) {
    auto* window = new TBrowserWindow;
    std::erase_if(state().windows, [](const QPointer<TBrowserWindow>& w) { return w.isNull(); });
    state().windows.emplace_back(window);
    if (!url.isEmpty())
        window->View()->load(url);
    window->show();
    return window;
}

TQtWebEngine::TQtWebEngine()
    : view_(new TPaneView), zoom_(new TPageZoom(view_, [this] { return page_; })),
      pointer_(new TPointerInput(view_)) {
    view_->setContextMenuPolicy(Qt::NoContextMenu);
}

QWidget* TQtWebEngine::Window() {
    return view_;
}

void TQtWebEngine::Navigate(const TNavigation& request) {
    // With /dev/shm full no renderer can show the page, in a pane or a window: the user is
    // told once.
    SharedMemorySpace->Check();
    if (request.Flags == navOpenInNewWindow) {
        if (!request.Url.isEmpty())
            OpenBrowserWindow(request.Url);
        return;
    }
    EnsurePage();
    // A page whose script never yields holds its renderer, which then never takes the next
    // page: a pane whose renderer has not answered for a while, or that is still loading
    // long after it was last sent a page, gets a fresh page, and the busy renderer goes away
    // with the old one. A renderer that keeps too much of the pages it showed is renewed too.
    const bool stuck =
        page_->isLoading() && lastLoad_.isValid() && lastLoad_.hasExpired(StuckLoadMs);
    if (stuck || check_->Busy() || KeepsTooMuch())
        RenewPage();
    lastLoad_.start();
    view_->load(request.Url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : request.Url);
}

bool TQtWebEngine::KeepsTooMuch() {
    // A control the user browses in (it has a browser's keys) keeps its history instead.
    if (keepsHistory_)
        return false;
    const std::int64_t growth = check_->Growth();
    if (growth > TRendererCheck::MaxGrowthBytes) {
        // What a page leaves behind shows only once the next page is in: a renderer that
        // grew this much over its first page or two had heavy pages, and the pane's next
        // pages get fresh renderers before they can grow.
        if (check_->PagesShown() <= 2 && growth > HeavyPageBytes)
            heavyRenewals_ = HeavyRenewals;
        return true;
    }
    if (heavyRenewals_ > 0 && check_->PagesShown() > 0) {
        --heavyRenewals_;
        return true;
    }
    return false;
}

void TQtWebEngine::SetVerticalScrollBarVisible(bool visible) {
    scrollBars_ = visible;
    if (page_)
        page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, visible);
}

void TQtWebEngine::EnsurePage() {
    if (!page_)
        RenewPage();
}

void TQtWebEngine::SetFitWidth(int cssPixels) {
    zoom_->SetFitWidth(cssPixels);
}

void TQtWebEngine::Zoom(int direction) {
    zoom_->Step(direction);
}

double TQtWebEngine::ZoomFactor() const {
    return zoom_->Factor();
}

void TQtWebEngine::SetZoomWheelHandler(std::function<void(int)> handler) {
    pointer_->OnZoomStep = std::move(handler);
}

void TQtWebEngine::EnableBrowserKeys() {
    if (findBar_)
        return;
    keepsHistory_ = true;
    const TPageSource page = [this] { return page_; };
    findBar_ = new TFindBar(page, view_, view_);
    findBar_->SetOverlay(true);
    // The control's own handler of Ctrl+wheel stays.
    std::function<void(int)> wheel = pointer_->OnZoomStep;
    new TBrowsingKeys(page, zoom_, pointer_, findBar_, view_, Qt::WidgetWithChildrenShortcut,
                      false);
    if (wheel)
        pointer_->OnZoomStep = std::move(wheel);
}

void TQtWebEngine::RenewPage() {
    // The former page, and its renderer with it, goes once this call is done: taking it down
    // here would hold up the next pane's page when the panes are renewed one after another.
    // Its check goes at once.
    delete check_;
    if (page_)
        page_->deleteLater();
    // A renderer past its budget, or whose page floods its console, loses its page at once;
    // the pane stays blank until it is given its next address. Word of it that comes after
    // the pane has had its page renewed for another reason is for a page already gone.
    const auto losePage = [this, page = ++pages_] {
        if (page != pages_)
            return;
        RenewPage();
        view_->load(QUrl(QStringLiteral("about:blank")));
    };
    page_ = new TPanePage(BrowserProfile(), view_, losePage);
    check_ = new TRendererCheck(page_, losePage);
    QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                     [](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus)
                             SharedMemorySpace->Check();
                     });
    static_cast<TPaneView*>(view_)->Adopt(page_);
    SetVerticalScrollBarVisible(scrollBars_);
    zoom_->Apply();
}

} // namespace vcl
