// kelmora-grid's window with the real browser engine, driven as the user drives it, and its
// floor: nine bare browser views of the panes' sizes in a window of their own.
#pragma once

#include "tests/support/recorders.h"
#include "vcl/dialogs.h"

#include <QRgb>

#include <memory>
#include <string>
#include <vector>

class QWebEngineView;
class QWidget;

namespace vcl {
class TApplication;
}

namespace bench {

// Form1 made and shown, with the dialogs it would show recorded instead, and a while (half a
// second unless told) for the engine to settle.
class TShownGrid {
public:
    explicit TShownGrid(vcl::TApplication& app, int settleMs = 500);
    size_t DialogsShown() const { return dialogs_->size(); }

private:
    std::shared_ptr<std::vector<testing_support::TShownDialog>> dialogs_;
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter_;
};

// The browser views of panes 1 to 9 of Form1.
std::vector<QWidget*> PaneViews();

// The addresses of the nine slots of the page that holds a slot, in pane order.
std::vector<std::string> PageAddresses(int slot);
// The same for page n of the list (from 1), and how many pages the list has.
std::vector<std::string> ListPage(int page);
int ListPageCount();
std::vector<QRgb> Backgrounds(const std::vector<std::string>& addresses);

// Enters a folder through the folder tree, as a double click on its line does.
void EnterFolder(const std::string& folder);
// Opens a folder shown in the folder tree (a line below the current folder's), as a double
// click on its line does; false when the tree shows no such line.
bool DoubleClickFolder(const std::string& folder);
// Makes a folder the tree's current one without the program hearing of it: the list and the
// panes stay as they are.
void MoveTreeQuietly(const std::string& folder);
// Selects a line of the entry list, as a click on it does.
void ChooseLine(int line);
// Clicks the first line of page n of the list (from 1).
void ChooseListPage(int page);

class TBareViews {
public:
    // Nine views of the sizes of Form1's pane browsers, in a grid in one shown window, at
    // the panes' zoom (read when the views are made).
    TBareViews();
    ~TBareViews();
    void Load(const std::vector<std::string>& files);
    std::vector<QWidget*> Views() const;

private:
    std::unique_ptr<QWidget> window_;
    std::vector<QWebEngineView*> views_;
    double zoom_ = 1;
};

} // namespace bench
