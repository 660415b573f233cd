#include "vcl/filectrl.h"

#include "vcl/event.h"
#include "vcl/folder_reading.h"
#include "vcl/qtext.h"
#include "vcl/screen.h"
#include "vcl/volumes.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace vcl {

namespace {

// The drive box's window; it announces its volume once, when it is first shown.
class DriveBox : public QComboBox {
public:
    std::function<void()> onFirstShow;

protected:
    void showEvent(QShowEvent* event) override {
        QComboBox::showEvent(event);
        if (onFirstShow) {
            auto announce = std::move(onFirstShow);
            onFirstShow = nullptr;
            QTimer::singleShot(0, this, announce);
        }
    }
};

// The folder tree's window: Enter opens the highlighted folder. Deep folders keep the
// current folder's name in sight: after a rebuild or a change of size the view scrolls, down
// and sideways, until that line's icon and name are inside it.
class FolderTree : public QTreeWidget {
public:
    std::function<void()> onOpen;

    void RevealCurrent() {
        revealPending_ = true;
        updateGeometries();
    }

protected:
    void updateGeometries() override {
        QTreeWidget::updateGeometries();
        // A scroll bar that comes or goes narrows or widens the view: the name is placed again.
        if (!isVisible() || (!revealPending_ && viewport()->width() == revealedWidth_))
            return;
        revealPending_ = false;
        revealedWidth_ = viewport()->width();
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        // The column takes the width of its widest line here, once per rebuild or change of
        // width (a header that sizes itself to its contents measures every line at each of
        // its layouts, several times per change).
        resizeColumnToContents(0);
        scrollTo(current);
        // The line's content (icon, gap, name) starts after its indentation; the section
        // starts at the left edge, so Qt's own scrolling keeps the indentation in sight.
        const QRect line = visualRect(current);
        const int left = line.left() + horizontalScrollBar()->value();
        // The style's margins around the icon and the text take a few pixels more.
        const int width =
            iconSize().width() + 16 + fontMetrics().horizontalAdvance(current.data().toString());
        horizontalScrollBar()->setValue(std::clamp(left + width - viewport()->width(), 0, left));
    }
    void resizeEvent(QResizeEvent* event) override {
        revealPending_ = true;
        QTreeWidget::resizeEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        revealPending_ = true;
        QTreeWidget::showEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (onOpen)
                onOpen();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

private:
    bool revealPending_ = true;
    int revealedWidth_ = -1;
};

// A folder of the tree: its name as the file system has it and as the tree shows it.
struct Subfolder {
    std::string name;
    QString shown;
};

// Whether an entry of a folder's reading is a folder to list. The listing's entry type
// answers for most entries; where it gives none, and for a symbolic link (listed when it
// leads to a folder), the entry is looked up.
bool isFolderEntry(const TFolderReading& reading, const TReadEntry& entry) {
    if (entry.type != DT_UNKNOWN && entry.type != DT_LNK)
        return entry.type == DT_DIR;
    const std::string path =
        IncludeTrailingPathDelimiter(reading.Folder()) + reading.NameData(entry);
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder's own folders, hidden ones left out, in the tree's order (by shown name, case
// aside). A folder that cannot be opened has none; an error while reading it ends the list.
std::vector<Subfolder> subfolders(const TFolderReading& reading) {
    std::vector<Subfolder> found;
    for (const TReadEntry& entry : reading.Entries()) {
        // Hidden names are never shown, whatever they are.
        if (reading.NameData(entry)[0] == '.' || !isFolderEntry(reading, entry))
            continue;
        std::string name(reading.NameOf(entry));
        QString shown = ShownText(name);
        found.push_back({std::move(name), std::move(shown)});
    }
    std::sort(found.begin(), found.end(), [](const Subfolder& a, const Subfolder& b) {
        return a.shown.compare(b.shown, Qt::CaseInsensitive) < 0;
    });
    return found;
}

constexpr int PathRole = Qt::UserRole;
// The indentation of each level, in design pixels.
constexpr int IndentationDesign = 8;

} // namespace

TDriveComboBox::TDriveComboBox(TControl* Owner) : TControl(Owner, new DriveBox), box_(nullptr) {
    box_ = static_cast<QComboBox*>(Handle());
    Fill();
    auto* box = static_cast<DriveBox*>(box_);
    box->onFirstShow = [this] { Fire(OnChange, this); };
    QObject::connect(box_, &QComboBox::activated, box_, [this] { Fire(OnChange, this); });
}

void TDriveComboBox::Fill() {
    std::error_code ec;
    std::string here = fs::current_path(ec).string();
    std::string current = Volumes->VolumeOf(here);
    auto volumes = Volumes->List();
    if (std::none_of(volumes.begin(), volumes.end(),
                     [&](const TVolume& v) { return v.Root == current; }))
        volumes.push_back({current, ""});
    for (const TVolume& v : volumes) {
        QString label = ShownText(v.Root);
        if (!v.Label.empty())
            label += QStringLiteral("  [") + ShownText(v.Label) + ']';
        box_->addItem(label, QByteArray::fromStdString(v.Root));
        if (v.Root == current)
            box_->setCurrentIndex(box_->count() - 1);
    }
}

std::string TDriveComboBox::Drive() const {
    return box_->currentData().toByteArray().toStdString();
}

void TDriveComboBox::SetDrive(const std::string& root) {
    int index = box_->findData(QByteArray::fromStdString(root));
    if (index < 0) {
        box_->addItem(ShownText(root), QByteArray::fromStdString(root));
        index = box_->count() - 1;
    }
    box_->setCurrentIndex(index);
    Call(OnChange, this);
}

TDirectoryListBox::TDirectoryListBox(TControl* Owner)
    : TControl(Owner, new FolderTree), tree_(nullptr),
      // The style's folder icons are looked up once: where the icon theme has none, every
      // lookup searches it again.
      openIcon_(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon)),
      closedIcon_(QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon)) {
    tree_ = static_cast<QTreeWidget*>(Handle());
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    // Ten levels below the root still leave room for a name.
    tree_->setIndentation(ScaleDesign(IndentationDesign));
    tree_->setUniformRowHeights(true);
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->header()->setStretchLastSection(false);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    static_cast<FolderTree*>(tree_)->onOpen = [this] { Fire([this] { OpenHighlighted(); }); };
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_, [this](QTreeWidgetItem* item) {
        Fire([&] { Open(item->data(0, PathRole).toByteArray().toStdString()); });
    });
    directory_ = GetCurrentDir();
    lastFolderOnVolume_[Drive()] = directory_;
    Rebuild();
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
    std::string folder = NormalFolder(path);
    // Entering the current folder again (a double click or Enter on its own line) is no
    // change of folder: the lines are read afresh, and no change is announced.
    if (folder == directory_) {
        Rebuild();
        return;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw EInOutError("フォルダー「" + folder + "」に移動できません。フォルダーがありません。");
    fs::current_path(folder, ec);
    if (ec)
        throw EInOutError("フォルダー「" + folder + "」に移動できません。" + SystemErrorText(ec) +
                          "。");
    directory_ = folder;
    lastFolderOnVolume_[Drive()] = directory_;
    // The new folder is read once: the tree takes its folders from the reading, and whoever
    // lists the folder in answer to the change is given the same reading.
    const TSharedReading shared(TFolderReading::Read(directory_));
    Rebuild();
    Call(OnChange, this);
}

std::string TDirectoryListBox::Drive() const {
    return Volumes->VolumeOf(directory_);
}

void TDirectoryListBox::SetDrive(const std::string& root) {
    if (root == Drive())
        return;
    auto last = lastFolderOnVolume_.find(root);
    std::string target = last == lastFolderOnVolume_.end() ? root : last->second;
    std::error_code ec;
    if (!fs::is_directory(target, ec) && target != root)
        target = root;
    SetDirectory(target);
}

void TDirectoryListBox::OpenHighlighted() {
    if (QTreeWidgetItem* item = tree_->currentItem())
        Open(item->data(0, PathRole).toByteArray().toStdString());
}

void TDirectoryListBox::Open(const std::string& path) {
    if (NormalFolder(path) != directory_) {
        SetDirectory(path);
        return;
    }
    const TSharedReading shared(TFolderReading::Read(directory_));
    Rebuild();
    Call(OnReenter, this);
}

bool TDirectoryListBox::Highlight(const std::string& path) {
    QByteArray wanted = QByteArray::fromStdString(NormalFolder(path));
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        if ((*it)->data(0, PathRole).toByteArray() == wanted) {
            tree_->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void TDirectoryListBox::SetItemHeight(int designHeight) {
    SetDesignLineHeight("QTreeView", designHeight);
    // The folder icons fit inside the line, with a pixel to spare above and below.
    const int icon = std::max(8, ScaleDesign(designHeight) - 2);
    tree_->setIconSize(QSize(icon, icon));
}

void TDirectoryListBox::Rebuild() {
    tree_->clear();

    std::vector<std::string> chain;
    for (fs::path p(directory_);; p = p.parent_path()) {
        chain.push_back(p.string());
        if (p == p.parent_path())
            break;
    }
    std::reverse(chain.begin(), chain.end());

    QTreeWidgetItem* parent = nullptr;
    for (const std::string& folder : chain) {
        std::string name = fs::path(folder).filename().string();
        auto* item = new QTreeWidgetItem(QStringList(ShownText(name.empty() ? folder : name)));
        item->setIcon(0, openIcon_);
        item->setToolTip(0, ShownText(folder));
        item->setData(0, PathRole, QByteArray::fromStdString(folder));
        if (parent)
            parent->addChild(item);
        else
            tree_->addTopLevelItem(item);
        item->setExpanded(true);
        parent = item;
    }
    QTreeWidgetItem* current = parent;
    for (const Subfolder& folder : subfolders(*ReadFolder(directory_))) {
        auto* item = new QTreeWidgetItem(QStringList(folder.shown));
        item->setIcon(0, closedIcon_);
        std::string full = directory_ == "/" ? "/" + folder.name : directory_ + "/" + folder.name;
        item->setToolTip(0, ShownText(full));
        item->setData(0, PathRole, QByteArray::fromStdString(full));
        current->addChild(item);
    }
    tree_->setCurrentItem(current);
    static_cast<FolderTree*>(tree_)->RevealCurrent();
}

} // namespace vcl
