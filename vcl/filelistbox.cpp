/*
 * Turns a folder and a ";"-separated mask into the lines of a list widget. A new folder or mask
 * goes through Reload, which rebuilds the lines from MatchingFiles, so earlier row numbers no
 * longer hold. Each line carries the file's raw name beside the shown text, and FileName joins
 * that name to the current folder. Selection changes and double clicks leave through Fire, so a
 * handler's exception is shown instead of travelling into Qt.
 */
#include "vcl/filelistbox.h"

#include "vcl/classic_list.h"
#include "vcl/event.h"
#include "vcl/qtext.h"
#include "vcl/sysutils.h"

#include <QFocusEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace vcl {

namespace {

// The name's bytes are kept apart from the label, since text converted for display need not
// convert back to the same bytes.
constexpr int NameRole = Qt::UserRole;

// Cuts the mask at each ";" and trims blanks: "*.txt; *.log;" gives "*.txt" and "*.log". A mask of
// only blanks and ";" gives no pattern, so nothing matches.
std::vector<std::string> patternsOf(const std::string& mask) {
    std::vector<std::string> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string::npos)
            end = mask.size();
        std::string p = mask.substr(start, end - start);
        // In an all-blank piece the search finds nothing and this erase empties it; below, npos +
        // 1 wraps to 0, which is still a valid position.
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty() && p.find(PathDelim) == std::string::npos)
            patterns.push_back(p);
        start = end + 1;
    }
    return patterns;
}

// A regular file, or a link to one: no folder, device, pipe or socket.
bool isOrdinaryFile(const std::string& path) {
    std::error_code ec;
    // status follows links, and with ec a dangling link yields another type instead of throwing.
    return fs::status(path, ec).type() == fs::file_type::regular;
}

} // namespace

class TFileListBox::FileList : public ClassicList {};

// Judges the name alone, without looking at the disk, so a folder's name can pass here though
// MatchingFiles leaves it out.
bool FileListShows(const std::string& name, const std::string& mask) {
    const std::vector<std::string> patterns = patternsOf(mask);
    // Hidden is a name that starts with a dot, as the folder listing reads it.
    return !name.starts_with('.') &&
           std::any_of(patterns.begin(), patterns.end(),
                       [&](const auto& p) { return MatchesMask(name, p); });
}

std::vector<std::string> MatchingFiles(const std::string& folder, const std::string& mask) {
    // One pass over the folder, each name tested against every pattern.
    const std::vector<std::string> patterns = patternsOf(mask);
    std::vector<std::string> names;
    const std::string prefix = IncludeTrailingPathDelimiter(folder);
    TSearchRec rec;
    TFindScope scope(rec);
    for (int r = FindFirst(prefix + "*", faReadOnly | faArchive, rec); r == 0; r = FindNext(rec)) {
        const bool wanted = std::any_of(patterns.begin(), patterns.end(),
                                        [&](const auto& p) { return MatchesMask(rec.Name, p); });
        // The file system is asked last, only about names that passed the mask and attribute
        // tests.
        if (wanted && (rec.Attr & (faDirectory | faHidden)) == 0 &&
            isOrdinaryFile(prefix + rec.Name))
            names.push_back(rec.Name);
    }
    // The enumeration gives the folder's names in name order (NameOrderLess), the order
    // kelmora-grid lists the same folder in: the list keeps it.
    return names;
}

TFileListBox::TFileListBox(TControl* Owner)
    : TControl(Owner, new FileList), list_(static_cast<FileList*>(Handle())) {
    list_->onSelectionChange = [this] { Fire(OnClick, this); };
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_,
                     [this] { Fire(OnDblClick, this); });
    directory_ = GetCurrentDir();
    Reload();
}

void TFileListBox::SetDirectory(const std::string& path) {
    directory_ = NormalFolder(path);
    Reload();
}

void TFileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Reload();
}

std::string TFileListBox::FileName() const {
    int index = ItemIndex();
    // Without a selection Item would raise, so the index is tested first.
    return index < 0 ? std::string() : IncludeTrailingPathDelimiter(directory_) + Item(index);
}

int TFileListBox::Count() const {
    return list_->count();
}

std::string TFileListBox::Item(int index) const {
    QListWidgetItem* item = list_->item(index);
    if (!item)
        throw Exception("リストのインデックスが範囲外です（" + IntToStr(index) + "）。");
    return item->data(NameRole).toByteArray().toStdString();
}

int TFileListBox::ItemIndex() const {
    return list_->SelectedRow();
}

void TFileListBox::SetItemIndex(int index) {
    list_->SelectRow(index);
}

void TFileListBox::SetItemHeight(int designHeight) {
    SetDesignLineHeight("QListView", designHeight);
}

// The list is a snapshot: files created or deleted afterwards show only after another call.
void TFileListBox::Reload() {
    list_->ClearLines();
    for (const std::string& name : MatchingFiles(directory_, mask_)) {
        auto* item = new QListWidgetItem(ShownText(name));
        item->setData(NameRole, QByteArray(name.data(), qsizetype(name.size())));
        list_->addItem(item);
    }
    list_->Unmark();
}

} // namespace vcl
