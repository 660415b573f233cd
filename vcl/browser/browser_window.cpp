#include "vcl/browser/browser_window.h"

#include "vcl/browser/browser_profile.h"
#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/console_bound.h"
#include "vcl/browser/file_reach.h"
#include "vcl/browser/page_dialogs.h"
#include "vcl/browser/page_policy.h"
#include "vcl/browser/page_surface.h"
#include "vcl/browser/page_zoom.h"
#include "vcl/browser/pdf_print.h"
#include "vcl/browser/renderer_check.h"
#include "vcl/browser/renderer_end.h"
#include "vcl/browser/renderer_policy.h"
#include "vcl/browser/system_browser.h"
#include "vcl/browser/window_name.h"
#include "vcl/browser/window_place.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vcl {

namespace {

int openBrowserWindows() {
    int open = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<const TBrowserWindow*>(w))
            ++open;
    return open;
}

// A page in a browser window: it behaves as in a browser and may open further windows of
// its own; its dialogs belong to its window and cannot pile up (page_dialogs.h).
class WindowPage : public QWebEnginePage {
public:
    WindowPage(TPageDialogs* dialogs, QObject* parent)
        : QWebEnginePage(BrowserProfile(), parent), dialogs_(dialogs) {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        watch();
    }
    // Loads `url` as the program's own load; beyond the reach of the page loaded before, the
    // window's name stays behind (window_name.h).
    void Open(const QUrl& url) {
        if (reach_.Leaves(url))
            ForgetWindowName(this);
        load(url);
    }

protected:
    // A window that a page opens stays within the reach of the window it was opened from:
    // the page can read what the window shows, and the window can read the page's.
    QWebEnginePage* createWindow(WebWindowType) override {
        if (openBrowserWindows() >= MostBrowserWindowsForPages)
            return nullptr;
        TBrowserWindow* window = OpenBrowserWindow(QUrl());
        if (!window)
            return nullptr;
        auto* page = static_cast<WindowPage*>(window->View()->page());
        page->reach_.Inherit(reach_);
        return page;
    }
    // No address a page holds may start another program, and no page may bring a local
    // document outside the window's reach within reach of its scripts.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
        if (!IsNavigableFromPage(url))
            return false;
        return reach_.Admits(url, type == NavigationTypeTyped);
    }
    void javaScriptAlert(const QUrl&, const QString& msg) override { dialogs_->Alert(msg); }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        return dialogs_->Confirm(msg);
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                          QString* result) override {
        if (EndRendererIfAsked(this, msg))
            return false;
        return dialogs_->Prompt(msg, defaultValue, result);
    }
    // Nothing reads the console. A page that floods it loses its renderer, as a page whose
    // renderer crashed: the window keeps its address and its history, and reloading starts
    // the page again.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {
        if (console_.Count())
            QTimer::singleShot(0, this, &WindowPage::endRenderer);
    }

private:
    void endRenderer() { EndRenderer(this); }
    // The page's renderer and what the page keeps in the program's own process (its Blobs'
    // bytes) are watched as a pane's are: a page over its budget, or holding too much of the
    // program, loses its renderer as one that floods its console. Its account goes with it.
    void watch() {
        check_ = new TRendererCheck(this, [this] {
            if (!check_)
                return;
            TPaneFacts facts;
            facts.KeepsHistory = true;
            if (DecideRenderer(TRendererMoment::Probe, check_->Readings(), facts).Action !=
                TRendererAction::RenewNow)
                return;
            check_->deleteLater();
            check_ = nullptr;
            QTimer::singleShot(0, this, [this] {
                endRenderer();
                watch();
            });
        });
    }

    TPageDialogs* dialogs_;
    TConsoleBound console_;
    TNavigationReach reach_;
    TRendererCheck* check_ = nullptr;
};

} // namespace

TBrowserWindow::TBrowserWindow()
    : view_(new QWebEngineView(this)), zoom_(new TPageZoom(view_, [this] { return page_; })),
      findBar_(new TFindBar([this] { return page_; }, view_, this)),
      dialogs_(new TPageDialogs(this)), address_(new QLineEdit(this)) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, true);
    DeclarePageSurface(this);
    page_ = new WindowPage(dialogs_, view_);
    view_->setPage(page_);
    print_ = new TPdfPrint([this] { return page_; }, this);

    auto* toolbar = new QToolBar(this);
    toolbar->setFocusPolicy(Qt::NoFocus);
    back_ = toolbar->addAction(QStringLiteral("戻る"), view_, &QWebEngineView::back);
    forward_ = toolbar->addAction(QStringLiteral("進む"), view_, &QWebEngineView::forward);
    reload_ = toolbar->addAction(QStringLiteral("再読み込み"), this,
                                 [this] { page_->isLoading() ? view_->stop() : view_->reload(); });
    address_->setReadOnly(true);
    toolbar->addWidget(address_);
    toolbar->addAction(QStringLiteral("PDFに保存"), this, &TBrowserWindow::PrintToPdf);
    system_ = toolbar->addAction(QStringLiteral("システムのブラウザで開く"), this,
                                 &TBrowserWindow::OpenInSystemBrowser);
    for (QAction* action : toolbar->actions())
        action->setShortcutContext(Qt::WidgetShortcut);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(view_, 1);
    layout->addWidget(findBar_);

    auto* pointer = new TPointerInput(view_);
    auto* keys = new TBrowsingKeys([this] { return page_; }, zoom_, pointer, findBar_, this,
                                   Qt::WindowShortcut, true);
    auto reload = [this] { view_->reload(); };
    keys->AddKey(QKeySequence(Qt::Key_F5), reload);
    keys->AddKey(QKeySequence(Qt::CTRL | Qt::Key_R), reload);
    keys->AddKey(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
    keys->AddKey(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintToPdf(); });

    connect(view_, &QWebEngineView::titleChanged, this,
            [this](const QString& title) { setWindowTitle(title); });
    connect(page_, &QWebEnginePage::urlChanged, this, &TBrowserWindow::Follow);
    connect(page_, &QWebEnginePage::loadingChanged, this, &TBrowserWindow::Loaded);
    print_->OnFinished = [this](bool success) {
        if (closeWhenPrinted_)
            close();
        else if (!success)
            TPdfPrint::ReportFailure();
    };
    Follow();
    resize(1024, 768);
}

void TBrowserWindow::Follow() {
    const QUrl url = view_->url();
    address_->setText(url.toDisplayString());
    address_->setCursorPosition(0);
    back_->setEnabled(view_->history()->canGoBack());
    forward_->setEnabled(view_->history()->canGoForward());
    reload_->setText(page_->isLoading() ? QStringLiteral("中止") : QStringLiteral("再読み込み"));
    system_->setEnabled(OpensInSystemBrowser(loaded_));
}

void TBrowserWindow::Loaded(const QWebEngineLoadingInfo& info) {
    // A load that starts leaves the former page shown until it succeeds; one that fails
    // shows an error page. A load stopped before its page came leaves the former page, one
    // stopped after it a page that did not finish loading.
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        loaded_ = info.isErrorPage() ? QUrl() : info.url();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        loaded_ = QUrl();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (page_->url() != loaded_)
            loaded_ = QUrl();
        break;
    case QWebEngineLoadingInfo::LoadStartedStatus:
        break;
    }
    Follow();
}

void TBrowserWindow::PrintToPdf() {
    print_->Start();
}

bool TBrowserWindow::Printing() const {
    return print_->Printing();
}

void TBrowserWindow::OpenInSystemBrowser() {
    vcl::OpenInSystemBrowser(loaded_);
}

void TBrowserWindow::Load(const QUrl& url) {
    static_cast<WindowPage*>(page_)->Open(url);
}

void TBrowserWindow::closeEvent(QCloseEvent* event) {
    // A dialog of the page's must not keep the window open.
    dialogs_->CloseAll();
    // The engine must not lose the page while it writes the file: the window only hides.
    if (Printing()) {
        closeWhenPrinted_ = true;
        hide();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

TBrowserWindow* OpenBrowserWindow(const QUrl& url, const QString& findText) {
    const int alreadyOpen = openBrowserWindows();
    auto* window = new TBrowserWindow;
    // Inside the screen's available area, whatever the window manager would choose.
    PlaceNewWindow(window, window->size(), alreadyOpen);
    KeepBrowserWindow(window);
    if (!url.isEmpty())
        window->Load(url);
    window->show();
    if (!findText.isEmpty())
        window->FindBar()->OpenWith(findText);
    return window;
}

} // namespace vcl
