// The search bar under the panes: "検索", a line for the words, what the search found, and a
// close button. It keeps its own keys: Enter searches, Esc stops a search that is reading or
// else closes the bar.
#pragma once

#include "vcl/controls.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

class TSearchBar : public vcl::TControl {
public:
    explicit TSearchBar(vcl::TControl* Owner);

    // Shows the bar with its words selected, ready for typing.
    void Open();
    // Hides the bar; OnClose follows.
    void Close();
    // Whether the bar is open (whether or not the window is on screen).
    bool IsOpen() const;
    QString Words() const;
    void SetStatus(const QString& text);
    QString Status() const;
    QLineEdit* Line() const { return line_; }
    bool PreviewsKeys() const override { return false; }

    std::function<void(const QString& words)> OnSearch;
    std::function<void()> OnClose;
    // Esc while a search reads: returns true when it stopped one (the bar stays open).
    std::function<bool()> OnStop;

private:
    QLineEdit* line_;
    QLabel* status_;
};

// "1,200": a count with a comma between thousands.
QString GroupedNumber(int n);
