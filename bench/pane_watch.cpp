#include "bench/pane_watch.h"

#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace bench {

namespace {

constexpr QRgb LogoColour = qRgb(255, 0, 255);
constexpr int PollMs = 10;

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

QRgb BackgroundOfPage(const std::string& path) {
    const auto at = path.rfind("-bg-");
    if (at == std::string::npos || at + 10 > path.size())
        return 0;
    return 0xff000000u | QRgb(std::strtoul(path.substr(at + 4, 6).c_str(), nullptr, 16));
}

bool ShowsPage(QWidget* view, QRgb background) {
    const QImage image = view->grab().toImage();
    // The logo is 48 CSS pixels square at the top left; the text starts 52 pixels in, so the
    // column beneath the logo is the page's background down to the bottom. A zoomed view (the
    // panes show their pages zoomed out) shows them that much smaller.
    double scale = view->logicalDpiX() / 96.0;
    // A pane's window holds its views on top of each other (the one shown, and a spare
    // under it that has no zoom of its own yet): the zoom is the top visible one's. Children
    // are kept in stacking order, the top one last.
    auto* web = qobject_cast<QWebEngineView*>(view);
    const QObjectList& children = view->children();
    for (auto it = children.rbegin(); !web && it != children.rend(); ++it) {
        auto* child = qobject_cast<QWebEngineView*>(*it);
        if (child && child->isVisible())
            web = child;
    }
    if (web)
        scale *= web->zoomFactor();
    auto at = [scale](int css) { return static_cast<int>(css * scale); };
    if (image.width() < at(60) || image.height() < at(70))
        return false;
    return near(image.pixel(at(24), at(24)), LogoColour) &&
           near(image.pixel(at(20), at(60)), background) &&
           near(image.pixel(at(40), image.height() - 8), background);
}

std::vector<double> ShownTimes(const std::vector<QWidget*>& views,
                               const std::vector<QRgb>& backgrounds, double start, int timeoutMs) {
    std::vector<double> times(views.size(), -1);
    size_t left = views.size();
    while (left > 0) {
        HandleEvents(PollMs);
        const double now = NowMs();
        for (size_t i = 0; i < views.size(); ++i)
            if (times[i] < 0 && ShowsPage(views[i], backgrounds[i])) {
                times[i] = now - start;
                --left;
            }
        if (now - start > timeoutMs)
            break;
        QThread::msleep(1);
    }
    return times;
}

double WaitUntilShown(const std::vector<QWidget*>& views, const std::vector<QRgb>& backgrounds,
                      double start, int timeoutMs) {
    double last = 0;
    for (double t : ShownTimes(views, backgrounds, start, timeoutMs)) {
        if (t < 0)
            return -1;
        last = std::max(last, t);
    }
    return last;
}

void HandleEvents(int maxMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    // The benchmarks run no event loop of their own, and processEvents alone never deletes
    // what was handed to deleteLater (the engine's views of replaced pages, say): without
    // this, every renewed pane would look like a leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Pause(int ms) {
    const double end = NowMs() + ms;
    while (NowMs() < end) {
        HandleEvents(10);
        QThread::msleep(2);
    }
}

} // namespace bench
