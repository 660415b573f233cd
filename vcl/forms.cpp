#include "vcl/forms.h"

#include "vcl/event.h"
#include "vcl/screen.h"
#include "vcl/window_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QWindow>

namespace vcl {

namespace {

// The form's window: it reports its size changes and the keys typed while it has the focus.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form) : form_(form) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        form_->Resized();
    }
    // Keys that a control left unhandled come up here too; the control's own preview has
    // already shown them to the form, so only keys typed on the form itself are taken.
    void keyPressEvent(QKeyEvent* event) override {
        QWidget* focus = focusWidget();
        if ((focus == nullptr || focus == this) &&
            form_->PreviewKey(form_, event->key(), event->modifiers()))
            return;
        QWidget::keyPressEvent(event);
    }
    // Should Qt ever make the shown platform window anew (a texture widget needing another
    // surface than the one the window was made with), the new one starts in the normal
    // state, so the state asked for is handed on.
    bool event(QEvent* event) override {
        bool handled = QWidget::event(event);
        if (event->type() == QEvent::WinIdChange && internalWinId() != 0 && windowHandle() &&
            windowHandle()->windowStates() != (windowState() & ~Qt::WindowActive))
            windowHandle()->setWindowStates(windowState() & ~Qt::WindowActive);
        return handled;
    }

private:
    TForm* form_;
};

// Sees the keys of one control before the control does.
class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(TForm* form, TControl* control, QObject* parent)
        : QObject(parent), form_(form), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A page hands the keys it does not use on to its control's parent: they are still
        // keys typed in the page.
        if (event->type() == QEvent::KeyPress && !form_->FocusKeepsItsKeys()) {
            auto* key = static_cast<QKeyEvent*>(event);
            return form_->PreviewKey(control_, key->key(), key->modifiers());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm* form_;
    TControl* control_;
};

bool isEnter(int qtKey) {
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
}

} // namespace

TForm::TForm() : TControl(nullptr, new FormWidget(this)) {
    Handle()->setAttribute(Qt::WA_QuitOnClose, true);
}

void TForm::MakeWindow() {
    // Made once the controls exist, so that Qt makes it with the surface they need (a page's
    // view needs one that composes textures) and never makes it anew. It exists before the
    // window is shown, so that the outer size includes the frame from the start: where the
    // platform knows the frame before the window is shown, and under a window manager, which
    // tells the frame it will give the window.
    Handle()->winId();
    managerFrame_ = std::make_unique<WindowFrame>(Handle(), [this] { Resized(); });
}

TForm::~TForm() {
    managerFrame_.reset();
    QWidget* window = Handle();
    DestroyComponents();
    delete window;
}

void TForm::DoCreate() {
    if (!managerFrame_)
        MakeWindow();
    Call(OnCreate, this);
}

std::string TForm::Caption() const {
    return Handle()->windowTitle().toStdString();
}

void TForm::SetCaption(const std::string& caption) {
    Handle()->setWindowTitle(QString::fromStdString(caption));
}

QMargins TForm::FrameMargins() const {
    if (std::optional<QMargins> stated = managerFrame_ ? managerFrame_->Now() : std::nullopt)
        return *stated;
    const QRect client = Handle()->geometry();
    const QRect frame = Handle()->frameGeometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

int TForm::Left() const {
    return Handle()->geometry().left() - FrameMargins().left();
}
int TForm::Top() const {
    return Handle()->geometry().top() - FrameMargins().top();
}
int TForm::Width() const {
    const QMargins m = FrameMargins();
    return Handle()->geometry().width() + m.left() + m.right();
}
int TForm::Height() const {
    const QMargins m = FrameMargins();
    return Handle()->geometry().height() + m.top() + m.bottom();
}

// The client area is placed, not the frame: Qt places a window by its frame only once it
// knows the frame, and a window placed earlier would stand with its client at the frame's
// place and its title bar above it.
void TForm::SetBounds(int left, int top, int width, int height) {
    const QMargins m = FrameMargins();
    Handle()->setGeometry(left + m.left(), top + m.top(), std::max(0, width - m.left() - m.right()),
                          std::max(0, height - m.top() - m.bottom()));
}

void TForm::SetDesignPosition(int left, int top) {
    SetBounds(left, top, Width(), Height());
}

void TForm::SetDesignClientSize(int width, int height) {
    Handle()->resize(ScaleDesign(width), ScaleDesign(height));
}

int TForm::ClientWidth() const {
    return Handle()->width();
}
int TForm::ClientHeight() const {
    return Handle()->height();
}

void TForm::SetDesignFont(const std::string& family, int pixelHeight) {
    QFont font(QString::fromStdString(family));
    font.setPixelSize(std::max(1, ScaleDesign(pixelHeight)));
    Handle()->setFont(font);
}

TWindowState TForm::WindowState() const {
    if (!Handle()->isVisible())
        return pendingState_;
    Qt::WindowStates s = Handle()->windowState();
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    pendingState_ = state;
    if (Handle()->isVisible())
        ApplyWindowState();
}

void TForm::Show() {
    if (!managerFrame_)
        MakeWindow();
    shownOnce_ = true;
    ApplyWindowState();
}

void TForm::ApplyWindowState() {
    QWidget* w = Handle();
    switch (pendingState_) {
    case wsMaximized:
        w->showMaximized();
        break;
    case wsMinimized:
        w->showMinimized();
        break;
    case wsNormal: {
        if (!w->isVisible()) {
            w->show();
            break;
        }
        // Not every platform puts back the place and size a window had before it was first
        // shown maximised (the offscreen one restores its creation size); Qt kept them.
        const QRect normal = w->normalGeometry();
        w->showNormal();
        if (normal.isValid())
            w->setGeometry(normal);
        break;
    }
    }
}

void TForm::Close() {
    Handle()->close();
}

void TForm::InsertComponent(TControl* control) {
    TControl::InsertComponent(control);
    if (control->PreviewsKeys())
        control->Handle()->installEventFilter(
            new KeyPreviewFilter(this, control, control->Handle()));
}

bool TForm::PreviewKey(TControl* sender, int qtKey, Qt::KeyboardModifiers modifiers) {
    // Enter without modifiers on a focused button presses the button, as a dialog key.
    if (sender != this && isEnter(qtKey) && (modifiers & ~Qt::KeypadModifier) == 0 &&
        sender->PressesOnEnter()) {
        Fire([&] { sender->Press(); });
        return true;
    }
    if (!keyPreview_ && sender != this)
        return false;
    if (!OnKeyDown)
        return false;
    WORD key = VirtualKeyOf(qtKey);
    Fire(OnKeyDown, sender, key, ShiftStateOf(modifiers));
    return key == 0;
}

bool TForm::FocusKeepsItsKeys() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const auto& control : Components())
        if (!control->PreviewsKeys() &&
            (control->Handle() == focus || control->Handle()->isAncestorOf(focus)))
            return true;
    return false;
}

void TForm::Resized() {
    Fire(OnResize, this);
}

WORD VirtualKeyOf(int qtKey) {
    if (isEnter(qtKey))
        return VK_RETURN;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WORD>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<WORD>(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    default:
        return static_cast<WORD>(qtKey & 0xFFFF);
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

} // namespace vcl
