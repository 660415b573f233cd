#include "vcl/browser/qtwebengine.h"

#include "chm/chm_scheme.h"
#include "vcl/application.h"
#include "vcl/browser/pane_page.h"
#include "vcl/browser/request_guard.h"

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
    std::vector<QPointer<QWebEngineView>> windows;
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

// A page in a browser window that the user asked for: it behaves as in a browser and may
// open further windows of its own.
class WindowPage : public QWebEnginePage {
public:
    explicit WindowPage(QObject* parent) : QWebEnginePage(BrowserProfile(), parent) {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    }

protected:
    QWebEnginePage* createWindow(WebWindowType) override {
        QWebEngineView* view = OpenBrowserWindow(QUrl());
        return view ? view->page() : nullptr;
    }
};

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

QWebEngineView* OpenBrowserWindow(const QUrl& url) {
    auto* view = new QWebEngineView;
    view->setAttribute(Qt::WA_QuitOnClose, false);
    view->setAttribute(Qt::WA_DeleteOnClose, true);
    view->setPage(new WindowPage(view));
    QObject::connect(view, &QWebEngineView::titleChanged, view,
                     [view](const QString& title) { view->setWindowTitle(title); });
    view->resize(1024, 768);
    std::erase_if(state().windows, [](const QPointer<QWebEngineView>& w) { return w.isNull(); });
    state().windows.emplace_back(view);
    if (!url.isEmpty())
        view->load(url);
    view->show();
    return view;
}

TQtWebEngine::TQtWebEngine() : view_(new TPaneView) {
    view_->setContextMenuPolicy(Qt::NoContextMenu);
}

QWidget* TQtWebEngine::Window() {
    return view_;
}

void TQtWebEngine::Navigate(const TNavigation& request) {
    if (request.Flags == navOpenInNewWindow) {
        if (!request.Url.isEmpty())
            OpenBrowserWindow(request.Url);
        return;
    }
    EnsurePage();
    // A page whose script never yields holds its renderer, which then never takes the next
    // page: a pane whose renderer has not answered for a while, or that is still loading
    // long after it was last sent a page, gets a fresh page, and the busy renderer goes away
    // with the old one. A renderer that has shown its share of pages is renewed too, before
    // what it keeps of them adds up.
    const bool stuck =
        page_->isLoading() && lastLoad_.isValid() && lastLoad_.hasExpired(StuckLoadMs);
    if (stuck || check_->Busy() || pagesShown_ >= PagesPerRenderer)
        RenewPage();
    if (!request.Url.isEmpty())
        ++pagesShown_;
    lastLoad_.start();
    view_->load(request.Url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : request.Url);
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

void TQtWebEngine::RenewPage() {
    std::unique_ptr<QWebEnginePage> former(page_);
    page_ = new TPanePage(BrowserProfile(), view_);
    // A renderer past its budget loses its page at once; the pane stays blank until it is
    // given its next address.
    check_ = new TRendererCheck(page_, [this] {
        RenewPage();
        view_->load(QUrl(QStringLiteral("about:blank")));
    });
    pagesShown_ = 0;
    static_cast<TPaneView*>(view_)->Adopt(page_);
    SetVerticalScrollBarVisible(scrollBars_);
}

} // namespace vcl
