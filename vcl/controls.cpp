#include "vcl/controls.h"

#include "vcl/screen.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace vcl {

TControl::TControl(TControl* Owner, QWidget* widget) : owner_(Owner), widget_(widget) {
    if (owner_) {
        widget_->setParent(owner_->ClientWidget());
        parent_ = owner_;
        owner_->InsertComponent(this);
    }
    width_ = widget_->width();
    height_ = widget_->height();
}

TControl::~TControl() = default;

void TControl::InsertComponent(TControl* control) {
    components_.emplace_back(control);
}

void TControl::SetParent(TControl* parent) {
    parent_ = parent;
    bool shown = !widget_->isHidden();
    widget_->setParent(parent ? parent->ClientWidget() : nullptr);
    if (shown)
        widget_->show();
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return width_;
}
int TControl::Height() const {
    return height_;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width_ = width;
    height_ = height;
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TControl::SetDesignBounds(int left, int top, int width, int height) {
    SetBounds(ScaleDesign(left), ScaleDesign(top), ScaleDesign(width), ScaleDesign(height));
}

bool TControl::Visible() const {
    return !widget_->isHidden();
}
void TControl::SetVisible(bool v) {
    widget_->setVisible(v);
}
void TControl::SetFocus() {
    widget_->setFocus(Qt::OtherFocusReason);
}
bool TControl::Focused() const {
    return widget_->hasFocus();
}

// A line is never lower than the control's font: the design's line fits the design's font
// exactly, and a substitute font that stands a pixel taller would lose its underscores and
// descenders to the next line.
void TControl::SetDesignLineHeight(const char* viewType, int designHeight) {
    const int height = std::max(ScaleDesign(designHeight), QFontMetrics(widget_->font()).height());
    widget_->setStyleSheet(
        QStringLiteral("%1::item { height: %2px; }").arg(QLatin1String(viewType)).arg(height));
}

QRect SeenRect(const QWidget* widget) {
    QRect seen = widget->rect();
    QPoint offset; // of the widget in the parent of the ancestor reached
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        seen.translate(w->pos());
        seen &= w->parentWidget()->rect();
    }
    return seen.isEmpty() ? QRect() : seen.translated(-offset);
}

void WatchSeenRect(QWidget* widget, QObject* filter) {
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        w->installEventFilter(filter);
}

bool ChangesSeenRect(QWidget* widget, QObject* filter, QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == widget)
            WatchSeenRect(widget, filter);
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        return true;
    default:
        return false;
    }
}

} // namespace vcl
