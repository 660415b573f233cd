#include "vcl/window_frame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace vcl {

namespace {

// How long the window manager gets to answer; it answers within a few milliseconds.
constexpr int AnswerTimeoutMs = 300;

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atomOf(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
            nullptr),
        &std::free);
    if (!r || r->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int count = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

// _NET_FRAME_EXTENTS of a window: left, right, top, bottom.
std::optional<QMargins> extentsOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

xcb_window_t idOf(const QWidget* window) {
    return static_cast<xcb_window_t>(window->internalWinId());
}

} // namespace

WindowFrame::WindowFrame(QWidget* window, std::function<void()> changed)
    : window_(window), changed_(std::move(changed)) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    auto* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t extents = atomOf(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atomOf(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!managerSupports(c, root, extents))
        return;
    connection_ = c;
    extentsAtom_ = extents;
    QCoreApplication::instance()->installNativeEventFilter(this);
    if (!managerSupports(c, root, request))
        return;

    // The question is asked for a window of its own, never shown, which the manager gives
    // the frame of any ordinary window: whatever the manager sends back while it answers
    // goes to that window, not to the form's.
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = probe;
    ask.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    // The answer is a property on that window, read directly: no event of the program is
    // handled while waiting.
    QElapsedTimer waited;
    waited.start();
    while (!(frame_ = extentsOf(c, probe, extents)) && waited.elapsed() < AnswerTimeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    xcb_destroy_window(c, probe);
    xcb_flush(c);
}

WindowFrame::~WindowFrame() {
    if (connection_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowFrame::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !window_->internalWinId())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window != idOf(window_) || property->atom != extentsAtom_)
        return false;
    // A frame taken away (the window withdrawn) leaves the last one standing.
    if (auto stated =
            extentsOf(static_cast<xcb_connection_t*>(connection_), property->window, extentsAtom_))
        frame_ = stated;
    if (changed_)
        QMetaObject::invokeMethod(window_, changed_, Qt::QueuedConnection);
    return false;
}

std::optional<QMargins> WindowFrame::Now() const {
    return frame_;
}

} // namespace vcl
