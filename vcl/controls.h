// The base of every control: a Qt widget with a position and a size in its parent's client
// area, an owner that keeps it alive (a form) and a parent that shows it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

using WORD = std::uint16_t;

enum TShiftFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = int;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

inline constexpr WORD VK_RETURN = 13;
inline constexpr WORD VK_NUMPAD0 = 96;
inline constexpr WORD VK_ADD = 107;
inline constexpr WORD VK_SUBTRACT = 109;
inline constexpr WORD VK_OEM_PLUS = 187;
inline constexpr WORD VK_OEM_MINUS = 189;

// Binds an event to a handler of a form, as the form's design binds them.
template <class C> TNotifyEvent Method(C* form, void (C::*handler)(TObject*)) {
    return [form, handler](TObject* Sender) { (form->*handler)(Sender); };
}
template <class C> TKeyEvent Method(C* form, void (C::*handler)(TObject*, WORD&, TShiftState)) {
    return [form, handler](TObject* Sender, WORD& Key, TShiftState Shift) {
        (form->*handler)(Sender, Key, Shift);
    };
}

class TControl : public TObject {
public:
    // The control is owned by its owner (a form); its parent is the owner until SetParent
    // moves it.
    TControl(TControl* Owner, QWidget* widget);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    void SetParent(TControl* parent);
    TControl* Parent() const { return parent_; }

    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    // Sizes below zero are shown as zero; the values asked for are kept and read back.
    virtual void SetBounds(int left, int top, int width, int height);
    // Places the control from design values at 120 dots per inch, scaled to the screen.
    void SetDesignBounds(int left, int top, int width, int height);

    bool Visible() const;
    void SetVisible(bool v);
    void SetFocus();
    bool Focused() const;

    // The control's outer window.
    QWidget* Handle() const { return widget_; }
    TControl* Owner() const { return owner_; }
    // Whether the form's key preview sees this control's keys (a browser pane keeps its own).
    virtual bool PreviewsKeys() const { return true; }
    // A button takes Enter as a press when it has the focus; other controls pass it on.
    virtual bool PressesOnEnter() const { return false; }
    virtual void Press() {}
    // The window that child controls are placed in.
    virtual QWidget* ClientWidget() const { return widget_; }
    // Called by every control this one owns; it destroys them with itself.
    virtual void InsertComponent(TControl* control);

protected:
    const std::vector<std::unique_ptr<TControl>>& Components() const { return components_; }
    void DestroyComponents() { components_.clear(); }

    // Gives every line of the control's list or tree (a view of the Qt type named) a height
    // from a design value, scaled to the screen.
    void SetDesignLineHeight(const char* viewType, int designHeight);

private:
    TControl* owner_;
    TControl* parent_ = nullptr;
    std::vector<std::unique_ptr<TControl>> components_;
    QPointer<QWidget> widget_;
    int width_ = 0;
    int height_ = 0;
};

// The part of `widget` that its parents let show, in its own coordinates: a control that
// reaches past an edge of its parent is seen only through the parent.
QRect SeenRect(const QWidget* widget);

// Watches `widget` and its parents up to its window with `filter`, for the events that change
// what is seen of it (SeenRect).
void WatchSeenRect(QWidget* widget, QObject* filter);
// Whether `event` on `watched`, one of the widgets WatchSeenRect watches for `filter`, can
// change what is seen of `widget`; a widget given a new parent is watched up its new parents.
bool ChangesSeenRect(QWidget* widget, QObject* filter, QObject* watched, QEvent* event);

} // namespace vcl
