// The standard controls: button, check box, list box with its lines, and group box.
#pragma once

#include "vcl/controls.h"
#include "vcl/graphics.h"

#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QCheckBox;

namespace vcl {

class ClassicList;

class TButton : public TControl {
public:
    explicit TButton(TControl* Owner);
    TNotifyEvent OnClick;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Presses the button as a click of the mouse would.
    void Click();
    bool PressesOnEnter() const override { return true; }
    void Press() override { Click(); }

private:
    QPushButton* button_;
};

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TControl* Owner);
    // Fires whenever the box's state changes.
    TNotifyEvent OnClick;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Checked() const;
    void SetChecked(bool checked);

private:
    QCheckBox* box_;
};

// The lines of a list. Each line keeps its bytes exactly; what is drawn is their UTF-8
// reading, with a replacement mark for bytes that are not UTF-8.
class TStrings {
public:
    explicit TStrings(ClassicList* list) : list_(list) {}
    int Add(const std::string& s);
    // Adds the lines in their order, all at once.
    void AddStrings(const std::vector<std::string>& lines);
    void Clear();
    int Count() const;
    std::string Strings(int index) const;
    std::string operator[](int index) const { return Strings(index); }

private:
    ClassicList* list_;
};

inline constexpr unsigned LB_SETHORIZONTALEXTENT = 0x0194;

class TListBox : public TControl {
public:
    explicit TListBox(TControl* Owner);
    ~TListBox() override;

    // Fires at every change of the selection by mouse or keyboard, not when set by program.
    TNotifyEvent OnClick;
    TStrings* const Items;
    TCanvas* const Canvas;

    // The selected line, from 0; -1 when none is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetItemHeight(int designHeight);

    // LB_SETHORIZONTALEXTENT: the width in pixels that the list scrolls sideways to show.
    long Perform(unsigned msg, long wParam, long lParam);
    int HorizontalExtent() const;

private:
    QListWidget* list_;
};

class TGroupBox : public TControl {
public:
    explicit TGroupBox(TControl* Owner);
    // A click on the box's own surface; the first click of a double click.
    TNotifyEvent OnClick;
    // The second click of a double click, which raises no OnClick.
    TNotifyEvent OnDblClick;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
};

} // namespace vcl
