// Shows which control holds the keyboard when the control draws no focus ring of its own (a
// browser pane): while the focus is inside the control's window, a frame is drawn around the
// part of the window that is seen, and Esc pressed there calls OnEscape instead of reaching
// the control.
#pragma once

#include <QWidget>

#include <functional>

namespace vcl {

class TKeyboardFrame : public QWidget {
    Q_OBJECT

public:
    // Lies over `window`, as a child of it that takes no input.
    explicit TKeyboardFrame(QWidget* window);
    std::function<void()> OnEscape;
    // The width of the frame's line, in pixels.
    static constexpr int LineWidth = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Inside(const QWidget* widget) const;
    void FollowFocus(QWidget* now);
    void Place();
    QWidget* window_;
};

} // namespace vcl
