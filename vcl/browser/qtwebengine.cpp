#include "vcl/browser/qtwebengine.h"

#include "vcl/application.h"
#include "vcl/browser/browser_profile.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/idle_renewal.h"
#include "vcl/browser/page_surface.h"
#include "vcl/browser/page_zoom.h"
#include "vcl/browser/pane_page.h"
#include "vcl/browser/pdf_print.h"
#include "vcl/browser/renderer_policy.h"
#include "vcl/browser/shared_memory.h"

#include <QApplication>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vcl {

kelmora::Seam<TWebEngineFactory> WebEngineFactory{
    []() -> std::unique_ptr<TWebEngineFactory> { return std::make_unique<TQtWebEngineFactory>(); }};

namespace {

// Every program that can create a browser control links this file, through the factory above,
// and so has its engine prepared before its Qt application exists.
[[maybe_unused]] const bool engineStep = (TApplication::AddStartupStep(&PrepareEngine), true);

// A pane's view. A view without a page makes a default one as soon as it is shown (and that
// page starts a renderer); this one waits until the engine gives it its page.
class TPaneView : public QWebEngineView {
public:
    TPaneView() {
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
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

// A pane's window: its views on top of each other, the one that shows the page on top.
QWidget* makeFrame() {
    auto* frame = new QWidget;
    auto* stack = new QStackedLayout(frame);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    DeclarePageSurface(frame);
    return frame;
}

QStackedLayout* stackOf(QWidget* frame) {
    return static_cast<QStackedLayout*>(frame->layout());
}

const QUrl& blank() {
    static const QUrl url(QStringLiteral("about:blank"));
    return url;
}

} // namespace

TQtWebEngine::TQtWebEngine()
    : frame_(makeFrame()), view_(new TPaneView),
      zoom_(new TPageZoom(frame_, [this] { return page_; })), pointer_(new TPointerInput(frame_)) {
    stackOf(frame_)->addWidget(view_);
    frame_->setFocusProxy(view_);
    idle_queue::Join(this, [this] { return Loading(); });
}

TQtWebEngine::~TQtWebEngine() {
    idle_queue::Leave(this);
}

QWidget* TQtWebEngine::Window() {
    return frame_;
}

void TQtWebEngine::Navigate(const TNavigation& request) {
    // With /dev/shm full no renderer can show the page, in a pane or a window: the user is
    // told once.
    SharedMemorySpace->Check();
    if (request.Flags == navOpenInNewWindow) {
        if (!request.Url.isEmpty())
            OpenBrowserWindow(request.Url, QString::fromStdU16String(request.FindText));
        return;
    }
    EnsurePage();
    // A renewal while idle that has not finished is of the page the pane leaves.
    DropCopy();
    const TRendererDecision decision = Decide(TRendererMoment::NextPage, current_, Facts());
    heavyRenewals_ = decision.HeavyRenewalsOwed;
    if (decision.Action == TRendererAction::RenewNow)
        RenewPage();
    lastLoad_.start();
    idle_queue::Activity();
    view_->load(request.Url.isEmpty() ? blank() : request.Url);
}

TPaneFacts TQtWebEngine::Facts() const {
    TPaneFacts facts;
    facts.KeepsHistory = keepsHistory_;
    facts.Loading = page_ && page_->isLoading();
    facts.SinceLoadMs = lastLoad_.isValid() ? lastLoad_.elapsed() : -1;
    QWidget* focus = QApplication::focusWidget();
    facts.Focused = focus && frame_->isAncestorOf(focus);
    facts.Scrolled = page_ && !page_->scrollPosition().isNull();
    facts.Blank = !page_ || page_->url() == blank();
    facts.HeavyRenewalsOwed = heavyRenewals_;
    facts.Preparing = copy_.page != nullptr;
    return facts;
}

TRendererDecision TQtWebEngine::Decide(TRendererMoment moment, int serial,
                                       const TPaneFacts& facts) const {
    const TRendererCheck* check = serial == copy_.serial ? copy_.check : check_;
    const TRendererReadings readings =
        moment == TRendererMoment::Probe ? check->Readings() : check->ReadNow();
    return DecideRenderer(moment, readings, facts);
}

bool TQtWebEngine::Loading() const {
    const TPaneFacts facts = Facts();
    return facts.Loading && !LoadOverdue(facts, *RendererLimits);
}

void TQtWebEngine::Probed(int serial) {
    if (serial != current_ && serial != copy_.serial)
        return;
    if (Decide(TRendererMoment::Probe, serial, Facts()).Action == TRendererAction::RenewNow)
        // The page (and its check with it) is replaced there, outside the probe.
        QTimer::singleShot(0, frame_, [this, serial] { LosePage(serial); });
}

void TQtWebEngine::Flooded(int serial) {
    if (serial != current_ && serial != copy_.serial)
        return;
    TPaneFacts facts = Facts();
    facts.ConsoleFlooded = true;
    if (Decide(TRendererMoment::Probe, serial, facts).Action == TRendererAction::RenewNow)
        LosePage(serial);
}

void TQtWebEngine::SetVerticalScrollBarVisible(bool visible) {
    scrollBars_ = visible;
    for (QWebEnginePage* page : {page_, copy_.page})
        if (page)
            page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, visible);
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
    auto* keys = new TBrowsingKeys(page, zoom_, pointer_, findBar_, view_,
                                   Qt::WidgetWithChildrenShortcut, false);
    auto* print = new TPdfPrint(page, view_);
    keys->AddKey(QKeySequence(Qt::CTRL | Qt::Key_P), [print] { print->Start(); });
    if (wheel)
        pointer_->OnZoomStep = std::move(wheel);
}

void TQtWebEngine::RenewPage() {
    // The former page, and its renderer with it, goes once this call is done: taking it down
    // here would hold up the next pane's page when the panes are renewed one after another.
    // Its check goes at once.
    DropCopy();
    delete check_;
    if (page_)
        page_->deleteLater();
    const TPagePart fresh = MakePage(view_);
    page_ = fresh.page;
    check_ = fresh.check;
    current_ = fresh.serial;
    zoom_->Apply();
}

TQtWebEngine::TPagePart TQtWebEngine::MakePage(QWebEngineView* view) {
    const int serial = ++serials_;
    auto* page = new TPanePage(BrowserProfile(), view, [this, serial] { Flooded(serial); });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view,
                     [](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus)
                             SharedMemorySpace->Check();
                     });
    QObject::connect(page, &QWebEnginePage::loadFinished, view, [this, serial](bool ok) {
        idle_queue::Activity();
        if (serial == current_ && ok)
            AskForIdleRenewal();
        else if (serial == copy_.serial && ok)
            QTimer::singleShot(RendererLimits->CopyPaintMs, frame_,
                               [this, serial] { SwapInCopy(serial); });
        else if (serial == copy_.serial)
            DropCopy();
    });
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars_);
    static_cast<TPaneView*>(view)->Adopt(page);
    return {view, page, new TRendererCheck(page, [this, serial] { Probed(serial); }), serial};
}

void TQtWebEngine::LosePage(int serial) {
    // A renderer past its budget, or whose page floods its console, loses its page at once;
    // the pane stays blank until it is given its next address. Word of it that comes after
    // the pane has had its page renewed for another reason is for a page already gone.
    if (serial == copy_.serial)
        DropCopy();
    if (serial != current_)
        return;
    RenewPage();
    view_->load(blank());
}

void TQtWebEngine::AskForIdleRenewal() {
    idle_queue::Request(this, [this] { RenewWhileIdle(); });
}

void TQtWebEngine::RenewWhileIdle() {
    const TRendererDecision decision = Decide(TRendererMoment::Idle, current_, Facts());
    if (decision.Action == TRendererAction::AskLater)
        AskForIdleRenewal();
    if (decision.Action != TRendererAction::PrepareSpare)
        return;
    auto* view = new TPaneView;
    // Under the shown view, where the user does not see it load.
    stackOf(frame_)->addWidget(view);
    copy_ = MakePage(view);
    copy_.page->setZoomFactor(zoom_->Factor());
    copy_.page->load(page_->url());
    QTimer::singleShot(RendererLimits->CopyLoadMs, view, [this, serial = copy_.serial] {
        if (serial == copy_.serial)
            DropCopy();
    });
}

void TQtWebEngine::SwapInCopy(int serial) {
    if (serial != copy_.serial)
        return;
    // The user may have taken to the pane while the copy loaded: it would lose its place.
    if (const TPaneFacts facts = Facts(); facts.Scrolled || facts.Focused) {
        DropCopy();
        return;
    }
    delete check_;
    QWebEngineView* former = view_;
    view_ = copy_.view;
    page_ = copy_.page;
    check_ = copy_.check;
    current_ = copy_.serial;
    copy_ = {};
    // The renderer holds one page again: no more renewals are owed for heavy pages.
    heavyRenewals_ = 0;
    zoom_->Apply();
    stackOf(frame_)->setCurrentWidget(view_);
    frame_->setFocusProxy(view_);
    // The panes are idle: the former page and its renderer can go at once.
    former->hide();
    former->deleteLater();
}

void TQtWebEngine::DropCopy() {
    if (!copy_.view)
        return;
    copy_.view->hide();
    idle_queue::Dispose(copy_.view);
    copy_ = {};
}

} // namespace vcl
