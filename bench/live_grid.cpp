#include "bench/live_grid.h"

#include "bench/pane_watch.h"

#include "grid/form1.h"
#include "vcl/application.h"

#include <QTreeWidget>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

namespace bench {

TShownGrid::TShownGrid(vcl::TApplication& app, int settleMs)
    : dialogs_(std::make_shared<std::vector<testing_support::TShownDialog>>()),
      presenter_(vcl::DialogPresenter,
                 std::make_unique<testing_support::TRecordingPresenter>(dialogs_)) {
    app.CreateForm(Form1);
    Form1->Show();
    Pause(settleMs);
}

std::vector<QWidget*> PaneViews() {
    std::vector<QWidget*> views;
    for (int n = 1; n <= 9; ++n)
        views.push_back(Form1->PaneBrowser(n)->Handle());
    return views;
}

std::vector<std::string> PageAddresses(int slot) {
    const int first = 10 * PageOfSlot(slot) - 9;
    std::vector<std::string> addresses;
    for (int s = first; s < first + 9; ++s)
        addresses.push_back(AddressOf(SlotOf(Form1->FList, s)));
    return addresses;
}

std::vector<std::string> ListPage(int page) {
    return PageAddresses(10 * page - 9);
}

int ListPageCount() {
    return (Form1->ListBox1->Items->Count() + 9) / 10;
}

std::vector<QRgb> Backgrounds(const std::vector<std::string>& addresses) {
    std::vector<QRgb> colours;
    for (const std::string& a : addresses)
        colours.push_back(BackgroundOfPage(a));
    return colours;
}

void EnterFolder(const std::string& folder) {
    Form1->DirectoryListBox1->SetDirectory(folder);
}

bool DoubleClickFolder(const std::string& folder) {
    auto* tree = qobject_cast<QTreeWidget*>(Form1->DirectoryListBox1->Handle());
    if (!tree || !Form1->DirectoryListBox1->Highlight(folder))
        return false;
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    return true;
}

void MoveTreeQuietly(const std::string& folder) {
    auto onChange = Form1->DirectoryListBox1->OnChange;
    Form1->DirectoryListBox1->OnChange = nullptr;
    Form1->DirectoryListBox1->SetDirectory(folder);
    Form1->DirectoryListBox1->OnChange = onChange;
}

void ChooseLine(int line) {
    Form1->ListBox1->SetItemIndex(line);
    Form1->ListBox1Click(Form1->ListBox1);
}

void ChooseListPage(int page) {
    ChooseLine(10 * page - 10);
}

TBareViews::TBareViews()
    : window_(std::make_unique<QWidget>()), zoom_(Form1->PaneBrowser(1)->ZoomFactor()) {
    int width = 0;
    int height = 0;
    for (int n = 0; n < 9; ++n) {
        const QSize size = Form1->PaneBrowser(n + 1)->Handle()->size();
        auto* view = new QWebEngineView(window_.get());
        view->setZoomFactor(zoom_);
        view->setGeometry((n % 3) * (size.width() + 8), (n / 3) * (size.height() + 8), size.width(),
                          size.height());
        width = std::max(width, view->geometry().right() + 1);
        height = std::max(height, view->geometry().bottom() + 1);
        views_.push_back(view);
    }
    window_->resize(width, height);
    window_->show();
}

TBareViews::~TBareViews() = default;

void TBareViews::Load(const std::vector<std::string>& files) {
    for (size_t i = 0; i < views_.size() && i < files.size(); ++i) {
        views_[i]->load(QUrl::fromLocalFile(QString::fromStdString(files[i])));
        // A view's zoom belongs to its page and holds across its loads; set again, it costs
        // nothing and keeps the floor at the panes' zoom whatever the engine does.
        views_[i]->setZoomFactor(zoom_);
    }
}

std::vector<QWidget*> TBareViews::Views() const {
    return {views_.begin(), views_.end()};
}

} // namespace bench
