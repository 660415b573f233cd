#include "vcl/keyboard_frame.h"

#include "vcl/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace vcl {

TKeyboardFrame::TKeyboardFrame(QWidget* window) : QWidget(window), window_(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    WatchSeenRect(window_, this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

bool TKeyboardFrame::Inside(const QWidget* widget) const {
    return widget && (widget == window_ || window_->isAncestorOf(widget));
}

void TKeyboardFrame::FollowFocus(QWidget* now) {
    if (!Inside(now)) {
        hide();
        return;
    }
    // The widget that takes the keys may be made after this frame (a page's input widget).
    now->installEventFilter(this);
    Place();
    show();
    raise();
}

void TKeyboardFrame::Place() {
    setGeometry(SeenRect(window_));
}

void TKeyboardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), LineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const int inset = LineWidth / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

bool TKeyboardFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && OnEscape &&
            watched->isWidgetType() && Inside(static_cast<QWidget*>(watched))) {
            OnEscape();
            return true;
        }
    } else if (ChangesSeenRect(window_, this, watched, event) && isVisible()) {
        Place();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vcl
