/*
 * Gives a web view its find bar, its mouse steps and its browser keys. The find bar offers its
 * text to the help topic's search first and to the engine's page search otherwise; results come
 * back through ShowCount, whose stored count decides whether a finished load is searched again.
 * The pointer filter turns wheel and side-button events into steps for two callbacks, which
 * TBrowsingKeys fills with the zoom and history actions its shortcuts use. TBrowsingKeys also
 * takes the bar's OnShownChanged, to claim Esc only while it has a use.
 */
#include "vcl/browser/browsing_keys.h"

#include "chm/topic_find.h"
#include "vcl/browser/page_zoom.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

namespace vcl {

namespace {
constexpr int RefindAfterLoadMs = 300;
}

TFindBar::TFindBar(TPageSource page, QWebEngineView* view, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), view_(view), line_(new QLineEdit(this)),
      count_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("検索:"), this));
    layout->addWidget(line_, 1);
    layout->addWidget(count_);
    auto addButton = [&](const QString& text, std::function<void()> action) {
        auto* button = new QToolButton(this);
        button->setText(text);
        // A click leaves the keyboard focus where it was, so typing and Enter in the line go on
        // working.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, action);
        layout->addWidget(button);
    };
    addButton(QStringLiteral("前へ"), [this] { Find(false); });
    addButton(QStringLiteral("次へ"), [this] { Find(true); });
    addButton(QStringLiteral("閉じる"), [this] { Close(); });
    // Reserves room for three digits on each side, so the line does not change width as the count
    // does.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("999 / 999")));
    line_->installEventFilter(this);
    // Each edit searches at once; emptying the line takes the early branch of Find, which removes
    // marks and count.
    connect(line_, &QLineEdit::textChanged, this, [this] { Find(true); });
    connect(view_, &QWebEngineView::loadFinished, this, &TFindBar::FindAgainAfterLoad);
    setAutoFillBackground(true);
    hide();
}

void TFindBar::SetOverlay(bool overlay) {
    overlay_ = overlay;
    // The parent's resize events keep the bar at its bottom edge. Once overlay is off the filter
    // may stay, as PlaceOverParent then returns early.
    if (overlay_ && parentWidget())
        parentWidget()->installEventFilter(this);
    PlaceOverParent();
}

void TFindBar::PlaceOverParent() {
    if (!overlay_ || !parentWidget())
        return;
    // With a height of 30 in a parent of 800 by 600, the bar lies at y = 570 and is 800 wide.
    const int height = sizeHint().height();
    setGeometry(0, parentWidget()->height() - height, parentWidget()->width(), height);
}

void TFindBar::Open() {
    PlaceOverParent();
    show();
    // The handler from TBrowsingKeys reads isVisible(), so it must run after show(), and in Close
    // after hide().
    if (OnShownChanged)
        OnShownChanged();
    raise();
    line_->setFocus(Qt::ShortcutFocusReason);
    line_->selectAll();
}

void TFindBar::OpenWith(const QString& text) {
    Open();
    // When the text differs from the former one, textChanged starts the search.
    line_->setText(text);
    line_->selectAll();
}

void TFindBar::Close() {
    // Closing a hidden bar must not pull the focus to the view.
    if (!isVisible())
        return;
    hide();
    if (OnShownChanged)
        OnShownChanged();
    if (QWebEnginePage* page = page_())
        ClearMatches(page);
    count_->clear();
    view_->setFocus(Qt::OtherFocusReason);
}

void TFindBar::ClearMatches(QWebEnginePage* page) {
    // An empty text ends a search and removes its marks; the engine is asked only when the help
    // topic does not take the call.
    if (!kelmora::chm::FindInHelpTopic(page, QString(), true, {}))
        page->findText(QString());
}

void TFindBar::Find(bool forward) {
    QWebEnginePage* page = page_();
    const QString text = line_->text();
    if (!page || text.isEmpty()) {
        if (page)
            ClearMatches(page);
        count_->clear();
        return;
    }
    // A result may arrive after the bar is destroyed; the guarded pointer is null by then and the
    // result is dropped.
    QPointer<TFindBar> bar(this);
    // In the help viewer only the topic is searched, not the side panel beside it.
    if (kelmora::chm::FindInHelpTopic(page, text, forward, [bar](int active, int matches) {
            if (bar)
                bar->ShowCount(active, matches);
        }))
        return;
    page->findText(text, forward ? QWebEnginePage::FindFlags() : QWebEnginePage::FindBackward,
                   [bar](const QWebEngineFindTextResult& r) {
                       if (bar)
                           bar->ShowCount(r.activeMatch(), r.numberOfMatches());
                   });
}

// A page that is still loading (just gone back to, or reloaded) may have no text to search
// yet: when the open bar found nothing, it searches the loaded page afresh.
void TFindBar::FindAgainAfterLoad() {
    QWebEnginePage* page = page_();
    if (!page || !isVisible() || line_->text().isEmpty() || found_ != 0)
        return;
    ClearMatches(page);
    Find(true);
    // Just loaded, a page may not be laid out for finding yet: once more a moment later.
    QTimer::singleShot(RefindAfterLoadMs, this, [this] {
        // Checked again because the first search may have found matches meanwhile, and another
        // Find would step past the first one; the user may also have closed the bar or emptied the
        // line.
        if (found_ == 0 && isVisible() && !line_->text().isEmpty())
            Find(true);
    });
}

QString TFindBar::CountText() const {
    return count_->text();
}

void TFindBar::ShowCount(int active, int matches) {
    found_ = matches;
    // A result that arrives after the line was emptied must not bring a count back.
    if (line_->text().isEmpty())
        count_->clear();
    else if (matches == 0)
        count_->setText(QStringLiteral("一致なし"));
    else
        count_->setText(QStringLiteral("%1 / %2").arg(active).arg(matches));
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed and still reaches the parent, while Enter and Esc below are
    // consumed before the line sees them.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceOverParent();
    if (watched == line_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Find(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TPointerInput::TPointerInput(QWidget* view) : QObject(view) {
    Watch(view);
    // ChildAdded reports only later children, so those already in the view are watched here.
    for (QObject* child : view->children())
        Watch(child);
}

void TPointerInput::Watch(QObject* object) {
    if (object->isWidgetType())
        object->installEventFilter(this);
}

bool TPointerInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine puts a new widget into the view for each renderer it starts.
        Watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            break;
        // One event is one step whatever its size: 120 gives +1, -240 gives -1. A purely
        // horizontal turn has 0 and gives no step, but is consumed too.
        const int delta = wheel->angleDelta().y();
        if (delta != 0 && OnZoomStep)
            OnZoomStep(delta > 0 ? +1 : -1);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton)
            break;
        // Only the press takes a step; release and double-click are swallowed as well, so the page
        // does not get part of a click.
        if (event->type() == QEvent::MouseButtonPress && OnHistoryStep)
            OnHistoryStep(mouse->button() == Qt::BackButton ? -1 : +1);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The lambdas hold plain pointers to the zoom and the find bar, so both must live as long as the
// scope's shortcuts. The bar and the pointer have one slot per callback: a second TBrowsingKeys on
// them would replace the first one's handlers.
TBrowsingKeys::TBrowsingKeys(TPageSource page, TPageZoom* zoom, TPointerInput* pointer,
                             TFindBar* findBar, QWidget* scope, Qt::ShortcutContext context,
                             bool escapeStops)
    : QObject(scope), scope_(scope), context_(context) {
    auto act = [page](QWebEnginePage::WebAction action) {
        if (QWebEnginePage* p = page())
            p->triggerAction(action);
    };
    // Esc belongs to the page unless the find bar is open or (in a window) a page is loading.
    QShortcut* escape = AddKey(QKeySequence(Qt::Key_Escape), [findBar, act] {
        if (findBar->isVisible())
            findBar->Close();
        else
            act(QWebEnginePage::Stop);
    });
    auto updateEscape = [page, findBar, escape, escapeStops] {
        QWebEnginePage* p = page();
        // A disabled shortcut lets Esc through to the page. With the bar closed and escapeStops
        // false it stays disabled even during a load.
        escape->setEnabled(findBar->isVisible() || (escapeStops && p && p->isLoading()));
    };
    updateEscape();
    findBar->OnShownChanged = updateEscape;
    // Connects to the page present now, so with escapeStops the source must already supply it.
    if (QWebEnginePage* p = escapeStops ? page() : nullptr)
        connect(p, &QWebEnginePage::loadingChanged, escape, updateEscape);

    auto back = [act] { act(QWebEnginePage::Back); };
    auto forward = [act] { act(QWebEnginePage::Forward); };
    AddKey(QKeySequence(Qt::ALT | Qt::Key_Left), back);
    AddKey(QKeySequence(Qt::Key_Back), back);
    AddKey(QKeySequence(Qt::ALT | Qt::Key_Right), forward);
    AddKey(QKeySequence(Qt::Key_Forward), forward);
    AddKey(QKeySequence(Qt::CTRL | Qt::Key_F), [findBar] { findBar->Open(); });
    AddKey(QKeySequence(Qt::Key_F3), [findBar] { findBar->Find(true); });
    AddKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), [findBar] { findBar->Find(false); });
    // Where plus is typed as Shift and the equals key, Ctrl with that key alone zooms in too.
    for (int key : {Qt::Key_Plus, Qt::Key_Equal})
        AddKey(QKeySequence(Qt::CTRL | key), [zoom] { zoom->Step(+1); });
    AddKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), [zoom] { zoom->Step(+1); });
    AddKey(QKeySequence(Qt::CTRL | Qt::Key_Minus), [zoom] { zoom->Step(-1); });
    AddKey(QKeySequence(Qt::CTRL | Qt::Key_0), [zoom] { zoom->Step(0); });
    pointer->OnZoomStep = [zoom](int step) { zoom->Step(step); };
    pointer->OnHistoryStep = [back, forward](int step) { step < 0 ? back() : forward(); };
}

// Add each key once per scope: Qt treats two enabled shortcuts on the same key as ambiguous and
// does not emit activated, so neither action would run.
QShortcut* TBrowsingKeys::AddKey(const QKeySequence& key, std::function<void()> action) {
    auto* shortcut = new QShortcut(key, scope_);
    shortcut->setContext(context_);
    connect(shortcut, &QShortcut::activated, scope_, action);
    return shortcut;
}

} // namespace vcl
