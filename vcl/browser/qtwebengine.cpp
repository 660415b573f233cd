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

TQtWebEngine::TQtWebEngine() : view_(new QWebEngineView) {
    view_->setPage(new TPanePage(BrowserProfile(), view_));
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
    // A page whose script never yields holds its renderer, which then never takes the next
    // page: a pane still loading long after it was last sent a page gets a fresh page, and
    // the stuck renderer goes away with the old one.
    if (view_->page()->isLoading() && lastLoad_.isValid() && lastLoad_.hasExpired(StuckLoadMs))
        RenewPage();
    lastLoad_.start();
    view_->load(request.Url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : request.Url);
}

void TQtWebEngine::SetVerticalScrollBarVisible(bool visible) {
    scrollBars_ = visible;
    view_->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, visible);
}

void TQtWebEngine::RenewPage() {
    std::unique_ptr<QWebEnginePage> former(view_->page());
    view_->setPage(new TPanePage(BrowserProfile(), view_));
    SetVerticalScrollBarVisible(scrollBars_);
}

} // namespace vcl
