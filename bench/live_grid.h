// kelmora-grid's window with the real browser engine, driven as the user drives it, and its
// floor: nine bare browser views of the panes' sizes in a window of their own.
#pragma once

#include <QRgb>

#include <memory>
#include <string>
#include <vector>

class QWebEngineView;
class QWidget;

namespace bench {

// The browser views of panes 1 to 9 of Form1.
std::vector<QWidget*> PaneViews();

// The addresses of the nine slots of the page that holds a slot, in pane order.
std::vector<std::string> PageAddresses(int slot);
std::vector<QRgb> Backgrounds(const std::vector<std::string>& addresses);

// Enters a folder through the folder tree, as a double click on its line does.
void EnterFolder(const std::string& folder);
// Selects a line of the entry list, as a click on it does.
void ChooseLine(int line);

class TBareViews {
public:
    // Nine views of the sizes of Form1's pane browsers, in a grid in one shown window.
    TBareViews();
    ~TBareViews();
    void Load(const std::vector<std::string>& files);
    std::vector<QWidget*> Views() const;

private:
    std::unique_ptr<QWidget> window_;
    std::vector<QWebEngineView*> views_;
};

} // namespace bench
