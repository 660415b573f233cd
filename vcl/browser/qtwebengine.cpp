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

// A pane's window: its view and, while there is one, a still on top of it.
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
    const TPagePart fresh = MakePage();
    page_ = fresh.page;
    check_ = fresh.check;
    current_ = fresh.serial;
    static_cast<TPaneView*>(view_)->Adopt(page_);
    zoom_->Apply();
}

TQtWebEngine::TPagePart TQtWebEngine::MakePage() {
    const int serial = ++serials_;
    auto* page = new TPanePage(BrowserProfile(), frame_, [this, serial] { Flooded(serial); });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page,
                     [](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus)
                             SharedMemorySpace->Check();
                     });
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [this, serial](bool ok) {
        idle_queue::Activity();
        if (serial != current_)
            return;
        ShowWhenDrawn();
        if (ok)
            AskForIdleRenewal();
    });
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars_);
    return {page, new TRendererCheck(page, [this, serial] { Probed(serial); }), serial};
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
    // A page without a view: its renderer starts at the check's first probe, and with no view
    // it draws nothing while it waits. It counts as shown, as it will be in the pane's view,
    // so that taking the next address does not first wake a hidden renderer.
    spare_ = MakePage();
    spare_.page->setVisible(true);
}

void TQtWebEngine::TakeSpare() {
    delete check_;
    QObject::disconnect(drawing_);
    // The view draws each page through a widget of the page's own: focus the pane had goes to
    // the new one.
    const bool focused = frame_->hasFocus() || frame_->isAncestorOf(QApplication::focusWidget());
    TPanePage* former = page_;
    const bool shown = !still_;
    if (shown)
        HoldStill();
    page_ = spare_.page;
    check_ = spare_.check;
    current_ = spare_.serial;
    spare_ = {};
    static_cast<TPaneView*>(view_)->Adopt(page_);
    if (focused)
        view_->setFocus();
    // The former page goes with its renderer as soon as this call is done: kept until the
    // spare's page shows, it would hold its memory beside the spare's while the spare loads,
    // twice the pane's share. One that never showed (the pane changed its page again before)
    // may still be loading, and goes once the panes are quiet.
    if (shown)
        former->deleteLater();
    else
        idle_queue::Dispose(former);
    zoom_->Apply();
    // A page that takes long to load shows as it comes, as in a view of its own.
    QTimer::singleShot(RendererLimits->SpareShowMs, view_, [this, serial = current_] {
        if (serial == current_)
            ShowCurrent();
    });
}

void TQtWebEngine::HoldStill() {
    // The former page's last frame stands in for it until the spare's page shows.
    still_ = new QLabel;
    still_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    still_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    still_->setPixmap(view_->grab());
    stackOf(frame_)->addWidget(still_);
    stackOf(frame_)->setCurrentWidget(still_);
}

void TQtWebEngine::ShowWhenDrawn() {
    QObject::disconnect(drawing_);
    if (!still_)
        return;
    // The view shows a spare's page once it has drawn it loaded: the engine's widget in it
    // draws each frame the renderer sends, covered or not. Until then it would show white, or
    // the blank page the spare had before.
    const int serial = current_;
    QTimer::singleShot(RendererLimits->SparePaintMs, view_, [this, serial] {
        if (serial == current_)
            ShowCurrent();
    });
    QQuickWidget* drawn = nullptr;
    for (QQuickWidget* widget : view_->findChildren<QQuickWidget*>())
        if (widget->isVisible())
            drawn = widget;
    if (!drawn)
        return;
    auto frames = std::make_shared<int>(0);
    drawing_ = QObject::connect(
        drawn->quickWindow(), &QQuickWindow::afterRendering, view_,
        [this, serial, frames] {
            if (serial == current_ && ++*frames >= RendererLimits->SpareFrames)
                ShowCurrent();
        },
        Qt::QueuedConnection);
}

void TQtWebEngine::ShowCurrent() {
    QObject::disconnect(drawing_);
    if (!still_)
        return;
    stackOf(frame_)->setCurrentWidget(view_);
    delete still_;
    still_ = nullptr;
}

void TQtWebEngine::DropSpare() {
    if (!spare_.page)
        return;
    idle_queue::Dispose(spare_.page);
    spare_ = {};
}

} // namespace vcl
