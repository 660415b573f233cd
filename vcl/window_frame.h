// The frame that the window manager puts around a form's window. Qt learns it only once the
// window is shown and keeps it after the window manager has changed it (a maximised window
// has other borders than a restored one); a form's outer place and size count the frame from
// the start and at every change, so they ask the window manager.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace vcl {

class WindowFrame : public QAbstractNativeEventFilter {
public:
    // Asks the window manager what frame it will give an ordinary window (the EWMH
    // frame-extents request, made for windows not shown yet) and waits briefly for the answer.
    // Whenever the window manager changes the frame later, `changed` runs from the event loop: the
    // outer size has changed with it.
    WindowFrame(QWidget* window, std::function<void()> changed);
    ~WindowFrame() override;
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // The frame as the window manager last stated it for the window, or, until it does, the
    // frame it said it will give; nothing where there is no window manager that states it
    // (no X11, none running, or one without the extents).
    std::optional<QMargins> Now() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

private:
    QWidget* window_;
    std::function<void()> changed_;
    void* connection_ = nullptr;
    std::uint32_t extentsAtom_ = 0;
    // Changed in the order of the window manager's events, like Qt's own view of the window.
    std::optional<QMargins> frame_;
};

} // namespace vcl
