// What the X server says about a top-level window under a window manager: where its frame
// (title bar and borders included) and its client area stand on the screen. Tests read
// these from the server itself, not from Qt's idea of them.
#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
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

} // namespace testing_support

inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << p.x() << "," << p.y();
}
