#include "vcl/browser/window_place.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vcl {

QRect NewWindowPlace(const QRect& available, const QSize& wanted, const QMargins& frame,
                     int alreadyOpen) {
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int width = std::max(1, std::min(wanted.width(), available.width() - frameWidth));
    const int height = std::max(1, std::min(wanted.height(), available.height() - frameHeight));
    // An area smaller than the frame puts the frame at its top left corner.
    const int roomX = std::max(0, available.width() - frameWidth - width);
    const int roomY = std::max(0, available.height() - frameHeight - height);
    // The windows step from the centre towards the bottom right corner, each way as far as
    // there is room that way, and start at the centre again once neither way has any.
    const int reachX = roomX - roomX / 2;
    const int reachY = roomY - roomY / 2;
    const int steps = std::max(reachX, reachY) / WindowCascadeStep + 1;
    const int step = (std::max(0, alreadyOpen) % steps) * WindowCascadeStep;
    return QRect(available.left() + roomX / 2 + std::min(step, reachX) + frame.left(),
                 available.top() + roomY / 2 + std::min(step, reachY) + frame.top(), width, height);
}

namespace {

// The frame a window of this program gets: the one around the window the user works in.
QMargins frameOf(const QWidget* window) {
    if (!window || !window->isVisible())
        return {};
    const QRect client = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(client.left() - outer.left(), client.top() - outer.top(),
                    outer.right() - client.right(), outer.bottom() - client.bottom());
}

// The window the user works in: the active one, else any shown window of the program.
const QWidget* workingWindow() {
    if (const QWidget* active = QApplication::activeWindow())
        return active;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

} // namespace

void PlaceNewWindow(QWidget* window, const QSize& wanted, int alreadyOpen) {
    const QWidget* working = workingWindow();
    QScreen* screen = working ? working->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    window->setGeometry(
        NewWindowPlace(screen->availableGeometry(), wanted, frameOf(working), alreadyOpen));
}

} // namespace vcl
