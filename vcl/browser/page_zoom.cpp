#include "vcl/browser/page_zoom.h"

#include "vcl/controls.h"

#include <QEvent>
#include <QWebEnginePage>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace vcl {

namespace {

// The zoom steps browsers offer, as ratios; index Own is the size the steps start from.
constexpr std::array<double, 17> Steps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                          1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
constexpr int Own = 7;
constexpr int Lowest = -Own;
constexpr int Highest = static_cast<int>(Steps.size()) - 1 - Own;

// Chromium lays a page out in CSS pixels of the screen's logical resolution: at 120 dots per
// inch a CSS pixel at zoom 1 takes 1.25 of the view's pixels.
double viewPixelsPerCssPixel(const QWidget* view) {
    return view->logicalDpiX() / 96.0;
}

} // namespace

TPageZoom::TPageZoom(QWidget* view, TPageSource page)
    : QObject(view), view_(view), page_(std::move(page)) {
    WatchSeenRect(view_, this);
}

void TPageZoom::SetFitWidth(int cssPixels) {
    fitWidth_ = std::max(0, cssPixels);
    Apply();
}

void TPageZoom::Step(int direction) {
    const double before = Factor();
    if (direction == 0)
        level_ = 0;
    else if (direction > 0 && level_ < Highest && before < MaxFactor)
        ++level_;
    else if (direction < 0 && level_ > Lowest && before > MinFactor)
        --level_;
    Apply();
}

double TPageZoom::fittedFactor() const {
    if (fitWidth_ == 0)
        return 1.0;
    const double width = std::max(1, SeenRect(view_).width());
    return std::clamp(width / (fitWidth_ * viewPixelsPerCssPixel(view_)), MinFactor, 1.0);
}

double TPageZoom::Factor() const {
    const double f = fittedFactor() * Steps[static_cast<size_t>(Own + level_)];
    return std::clamp(std::round(f * 1000.0) / 1000.0, MinFactor, MaxFactor);
}

void TPageZoom::Apply() {
    QWebEnginePage* page = page_();
    const double f = Factor();
    if (page && std::abs(page->zoomFactor() - f) > 1e-6)
        page->setZoomFactor(f);
}

bool TPageZoom::eventFilter(QObject* watched, QEvent* event) {
    if (ChangesSeenRect(view_, this, watched, event) && fitWidth_ != 0)
        Apply();
    return QObject::eventFilter(watched, event);
}

} // namespace vcl
