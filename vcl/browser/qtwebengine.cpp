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
#include "vcl/browser/renewal_round.h"
#include "vcl/browser/shared_memory.h"

#include <QApplication>
#include <QLabel>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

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
    : frame_(makeFrame()), view_(new TPaneView), shown_(view_),
      zoom_(new TPageZoom(frame_, [this] { return page_; })), pointer_(new TPointerInput(frame_)) {
    stackOf(frame_)->addWidget(view_);
    frame_->setFocusProxy(view_);
    idle_queue::Join(this, [this] { return Loading(); });
    renewal_round::Join(this, [this] { return DueAtClick(); });
}

TQtWebEngine::~TQtWebEngine() {
    renewal_round::Leave(this);
    idle_queue::Leave(this);
    delete frame_;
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
    TPaneFacts facts = Facts();
    facts.OthersRenewing = renewal_round::OthersRenewing(this);
    const TRendererDecision decision = Decide(TRendererMoment::NextPage, current_, facts);
    heavyRenewals_ = decision.HeavyRenewalsOwed;
    if (decision.Action == TRendererAction::RenewNow && spare_.page)
        TakeSpare();
    else if (decision.Action == TRendererAction::RenewNow)
        RenewPage();
    lastLoad_.start();
    idle_queue::Activity();
    page_->Open(request.Url.isEmpty() ? blank() : request.Url);
}

TPaneFacts TQtWebEngine::Facts() const {
    TPaneFacts facts;
    facts.KeepsHistory = keepsHistory_;
    facts.Loading = page_ && page_->isLoading();
    facts.SinceLoadMs = lastLoad_.isValid() ? lastLoad_.elapsed() : -1;
    facts.Blank = !page_ || page_->url() == blank();
    facts.HeavyRenewalsOwed = heavyRenewals_;
    facts.Preparing = spare_.page != nullptr;
    return facts;
}

TRendererDecision TQtWebEngine::Decide(TRendererMoment moment, int serial,
                                       const TPaneFacts& facts) const {
    const TRendererCheck* check = serial == spare_.serial ? spare_.check : check_;
    const TRendererReadings readings =
        moment == TRendererMoment::Probe ? check->Readings() : check->ReadNow();
    return DecideRenderer(moment, readings, facts);
}

bool TQtWebEngine::DueAtClick() const {
    return page_ && !spare_.page &&
           Decide(TRendererMoment::NextPage, current_, Facts()).Action == TRendererAction::RenewNow;
}

bool TQtWebEngine::Loading() const {
    const TPaneFacts facts = Facts();
    return facts.Loading && !LoadOverdue(facts, *RendererLimits);
}

void TQtWebEngine::Probed(int serial) {
    if (serial != current_ && serial != spare_.serial)
        return;
    if (Decide(TRendererMoment::Probe, serial, Facts()).Action == TRendererAction::RenewNow)
        // The page (and its check with it) is replaced there, outside the probe.
        QTimer::singleShot(0, frame_, [this, serial] { LosePage(serial); });
}

void TQtWebEngine::Flooded(int serial) {
    if (serial != current_ && serial != spare_.serial)
        return;
    TPaneFacts facts = Facts();
    facts.ConsoleFlooded = true;
    if (Decide(TRendererMoment::Probe, serial, facts).Action == TRendererAction::RenewNow)
        LosePage(serial);
}

void TQtWebEngine::SetVerticalScrollBarVisible(bool visible) {
    scrollBars_ = visible;
    for (QWebEnginePage* page : {page_, spare_.page})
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
        if (serial != current_)
            return;
        ShowWhenDrawn();
        if (ok)
            AskForIdleRenewal();
    });
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars_);
    static_cast<TPaneView*>(view)->Adopt(page);
    return {view, page, new TRendererCheck(page, [this, serial] { Probed(serial); }), serial};
}

void TQtWebEngine::LosePage(int serial) {
    // A renderer past its budget, or whose page floods its console, loses its page at once;
    // the pane stays blank until it is given its next address. Word of it that comes after
    // the pane has had its page renewed for another reason is for a page already gone.
    if (serial == spare_.serial)
        DropSpare();
    if (serial != current_)
        return;
    RenewPage();
    view_->load(blank());
}

void TQtWebEngine::AskForIdleRenewal() {
    idle_queue::Request(this, [this] { PrepareSpare(); });
}

void TQtWebEngine::PrepareSpare() {
    if (Decide(TRendererMoment::Idle, current_, Facts()).Action != TRendererAction::PrepareSpare)
        return;
    // A page in a view under the shown one: shown, the view starts the page's renderer
    // before it is given an address.
    auto* view = new TPaneView;
    stackOf(frame_)->addWidget(view);
    spare_ = MakePage(view);
}

void TQtWebEngine::TakeSpare() {
    delete check_;
    QObject::disconnect(drawing_);
    const bool focused = frame_->hasFocus() || frame_->isAncestorOf(QApplication::focusWidget());
    if (view_ == shown_)
        HoldStill();
    else {
        // The pane changed its page again before the spare it took last showed its page.
        view_->hide();
        idle_queue::Dispose(view_);
    }
    view_ = spare_.view;
    page_ = spare_.page;
    check_ = spare_.check;
    current_ = spare_.serial;
    spare_ = {};
    frame_->setFocusProxy(view_);
    if (focused)
        view_->setFocus();
    zoom_->Apply();
    // A page that takes long to load shows as it comes, as in a view of its own.
    QTimer::singleShot(RendererLimits->SpareShowMs, view_, [this, serial = current_] {
        if (serial == current_)
            ShowCurrent();
    });
}

void TQtWebEngine::HoldStill() {
    // The former page's last frame stands in for it until the spare's page shows, and the
    // former page goes with its renderer as soon as this call is done: kept until then, it
    // would hold its memory beside the spare's while the spare loads, twice the pane's share.
    QWebEngineView* former = shown_;
    still_ = new QLabel;
    still_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    still_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    still_->setPixmap(former->grab());
    stackOf(frame_)->addWidget(still_);
    stackOf(frame_)->setCurrentWidget(still_);
    shown_ = nullptr;
    former->hide();
    former->deleteLater();
}

void TQtWebEngine::ShowWhenDrawn() {
    QObject::disconnect(drawing_);
    if (view_ == shown_)
        return;
    // A spare's view shows once it has drawn its loaded page: the engine's widget in it draws
    // each frame the renderer sends, covered or not. Until then it would show white, or the
    // blank page it had before.
    const int serial = current_;
    QTimer::singleShot(RendererLimits->SparePaintMs, view_, [this, serial] {
        if (serial == current_)
            ShowCurrent();
    });
    const auto drawn = view_->findChildren<QQuickWidget*>();
    if (drawn.isEmpty())
        return;
    auto frames = std::make_shared<int>(0);
    drawing_ = QObject::connect(
        drawn.back()->quickWindow(), &QQuickWindow::afterRendering, view_,
        [this, serial, frames] {
            if (serial == current_ && ++*frames >= RendererLimits->SpareFrames)
                ShowCurrent();
        },
        Qt::QueuedConnection);
}

void TQtWebEngine::ShowCurrent() {
    QObject::disconnect(drawing_);
    if (view_ == shown_)
        return;
    shown_ = view_;
    stackOf(frame_)->setCurrentWidget(view_);
    delete still_;
    still_ = nullptr;
}

void TQtWebEngine::DropSpare() {
    if (!spare_.view)
        return;
    spare_.view->hide();
    idle_queue::Dispose(spare_.view);
    spare_ = {};
}

} // namespace vcl
