/*
 * Restarts one timer at each mouse release or key press the application delivers, and answers from
 * its age.
 */
#include "vcl/browser/user_gesture.h"

#include <QCoreApplication>
#include <QEvent>

namespace vcl {

TUserGesture::TUserGesture(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TUserGesture::Recent() const {
    return last_.isValid() && !last_.hasExpired(RecentMs);
}

bool TUserGesture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        last_.start();
        break;
    default:
        break;
    }
    // The base filter returns false, so the input still reaches its window.
    return QObject::eventFilter(watched, event);
}

} // namespace vcl
