#include "tests/support/x11_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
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

TBottomPanel::TBottomPanel(int height) {
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto atom = [c](const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    const int width = screen->width_in_pixels;
    const int top = screen->height_in_pixels - height;
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, static_cast<int16_t>(top),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each strip.
    const uint32_t strut[12] = {0, 0, 0, static_cast<uint32_t>(height),   0, 0, 0, 0,
                                0, 0, 0, static_cast<uint32_t>(width - 1)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, strut);
    xcb_map_window(c, window_);
    xcb_flush(c);
}

TBottomPanel::~TBottomPanel() {
    if (xcb_connection_t* c = connection(); c && window_) {
        xcb_destroy_window(c, window_);
        xcb_flush(c);
    }
}

bool Viewable(WId window) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window)), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

TWindowIdChanges::TWindowIdChanges() {
    qApp->installEventFilter(this);
}

TWindowIdChanges::~TWindowIdChanges() {
    qApp->removeEventFilter(this);
}

int TWindowIdChanges::Of(const QWidget* window) const {
    const auto found = changes_.find(window);
    return found == changes_.end() ? 0 : found->second;
}

bool TWindowIdChanges::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WinIdChange && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        ++changes_[watched];
    return QObject::eventFilter(watched, event);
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
