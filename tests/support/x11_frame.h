// What the X server says about a top-level window under a window manager: where its frame
// (title bar and borders included) and its client area stand on the screen. Tests read
// these from the server itself, not from Qt's idea of them.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <qwindowdefs.h>

#include <functional>
#include <map>
#include <ostream>

class QWidget;

namespace testing_support {

// The outermost window the manager put around the window (the whole frame), on the screen.
QRect FrameOnScreen(const QWidget* window);
// The window's own area, on the screen.
QRect ClientOnScreen(const QWidget* window);
// Waits until the window is shown in a frame of the window manager.
bool WaitUntilFramed(const QWidget* window, int timeoutMs = 5000);
// Waits until a condition holds and still holds once the events it brought about (the window
// manager's, the program's own queued ones) have been handled.
bool Settles(const std::function<bool()>& condition, int timeoutMs = 5000);

// Whether the X server shows a window of that id (mapped, and its ancestors too).
bool Viewable(WId window);

// A panel along the bottom of the screen, as a desktop has: the window manager keeps that
// strip out of the screen's available area while the panel exists.
class TBottomPanel {
public:
    explicit TBottomPanel(int height);
    ~TBottomPanel();
    TBottomPanel(const TBottomPanel&) = delete;
    TBottomPanel& operator=(const TBottomPanel&) = delete;

private:
    unsigned window_ = 0;
};

// Counts, from its making on, every change of a top-level widget's native window: made, made
// anew, destroyed. A window made once and kept counts one change, or none when it already
// existed.
class TWindowIdChanges : public QObject {
public:
    TWindowIdChanges();
    ~TWindowIdChanges() override;
    int Of(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<const QObject*, int> changes_;
};

} // namespace testing_support

inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << p.x() << "," << p.y();
}
