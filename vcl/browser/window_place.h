// Where a new browser window stands: its wanted size, cut down to what fits in the screen's
// available area with the frame around it, centred in that area and, for each browser
// window already open, one step further down and to the right (each way only as far as the
// area allows), starting again at the centre when neither way has room left.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vcl {

// The step between windows opened one after the other, in pixels right and down.
inline constexpr int WindowCascadeStep = 24;

// The client area of the new window (its frame outside it), given the screen's available
// area, the client size wanted, the frame the window manager gives and how many browser
// windows are already open.
QRect NewWindowPlace(const QRect& available, const QSize& wanted, const QMargins& frame,
                     int alreadyOpen);

// Places a browser window before it is first shown, on the screen of the window the user
// works in, with that window's frame as the frame it will get.
void PlaceNewWindow(QWidget* window, const QSize& wanted, int alreadyOpen);

} // namespace vcl
