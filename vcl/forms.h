// The form: a top-level window that owns its controls, scales its design to the screen and
// hands its events (create, resize, keys) to the program's handlers.
#pragma once

#include "vcl/controls.h"

#include <QMargins>

#include <memory>
#include <string>
#include <vector>

namespace vcl {

class WindowFrame;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The forms' window font; the application maps it to the Japanese fonts installed.
inline constexpr const char* WindowFontFamily = "ＭＳ Ｐゴシック";

class TForm : public TControl {
public:
    TForm();
    ~TForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TKeyEvent OnKeyDown;

    // Makes the platform window once the controls exist, then runs OnCreate, as the
    // application does after creating a form.
    void DoCreate();

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Outer place and size, frame and title bar included, from the start: before the window
    // is shown they count the frame the window manager said it will give the window.
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    // The frame's design position on the screen (not scaled: it is a place on the screen).
    void SetDesignPosition(int left, int top);
    // The client area's design size at 120 dots per inch, scaled to the screen.
    void SetDesignClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    // The window font: a family and a character height in design pixels.
    void SetDesignFont(const std::string& family, int pixelHeight);

    // With key preview on, OnKeyDown sees the keys of the form's controls before they do.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    void Show();
    void Close();

    // Owns the control, and gives it the key preview unless it keeps its keys.
    void InsertComponent(TControl* control) override;

    // Runs the key preview for a key pressed in one of the form's controls (or the form).
    // Returns true when the key must not reach the control.
    bool PreviewKey(TControl* sender, int qtKey, Qt::KeyboardModifiers modifiers);
    // Whether the focus is inside a control that keeps its keys from the preview (a page).
    bool FocusKeepsItsKeys() const;
    void Resized();

private:
    void MakeWindow();
    void ApplyWindowState();
    // The frame around the client area: the window manager's where it states it, else Qt's.
    QMargins FrameMargins() const;
    std::unique_ptr<WindowFrame> managerFrame_;
    bool keyPreview_ = false;
    TWindowState pendingState_ = wsNormal;
    bool shownOnce_ = false;
};

// The key code of a Qt key, as the classic virtual-key numbering has it.
WORD VirtualKeyOf(int qtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

} // namespace vcl
