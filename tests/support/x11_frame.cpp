#include "tests/support/x11_frame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace testing_support {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window's ancestor that is a child of the root: the manager's frame (or the window).
xcb_window_t outermost(xcb_connection_t* c, xcb_window_t w) {
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                           &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
            return w;
        w = tree->parent;
    }
}

QRect onScreen(xcb_connection_t* c, xcb_window_t w) {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr),
                                      &std::free);
    if (!g)
        return {};
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, g->root, 0, 0), nullptr),
        &std::free);
    if (!at)
        return {};
    // The position is that of the area inside the window's own border; the frame's border
    // belongs to the frame.
    const int b = g->border_width;
    return QRect(at->dst_x - b, at->dst_y - b, g->width + 2 * b, g->height + 2 * b);
}

} // namespace

QRect FrameOnScreen(const QWidget* window) {
    xcb_connection_t* c = connection();
    return c ? onScreen(c, outermost(c, static_cast<xcb_window_t>(window->winId()))) : QRect();
}

QRect ClientOnScreen(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    QRect r = onScreen(c, static_cast<xcb_window_t>(window->winId()));
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(window->winId())),
                               nullptr),
        &std::free);
    const int b = g ? g->border_width : 0;
    return r.adjusted(b, b, -b, -b);
}

bool Settles(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        if (condition()) {
            QTest::qWait(100);
            if (condition())
                return true;
        }
        QTest::qWait(10);
    }
    return false;
}

bool WaitUntilFramed(const QWidget* window, int timeoutMs) {
    return Settles(
        [&] {
            const QRect frame = FrameOnScreen(window);
            const QRect client = ClientOnScreen(window);
            return window->isVisible() && frame.contains(client) && frame.size() != client.size();
        },
        timeoutMs);
}

} // namespace testing_support
