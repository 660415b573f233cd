// The file-system controls: the drive box (one line per volume) and the folder tree.
#pragma once

#include "vcl/controls.h"

#include <QIcon>

#include <map>
#include <string>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace vcl {

class TDriveComboBox : public TControl {
public:
    explicit TDriveComboBox(TControl* Owner);
    // Fires when a volume is chosen, and once when the box is first shown.
    TNotifyEvent OnChange;
    // The chosen volume's mount point.
    std::string Drive() const;
    // Chooses a volume, as the user would, and fires OnChange.
    void SetDrive(const std::string& root);

private:
    void Fill();
    QComboBox* box_;
    bool announced_ = false;
};

class TDirectoryListBox : public TControl {
public:
    explicit TDirectoryListBox(TControl* Owner);
    // Fires after every change of folder; not when the tree is first shown.
    TNotifyEvent OnChange;
    // Fires when the user opens the current folder's own line (a double click or Enter),
    // which is no change of folder.
    TNotifyEvent OnReenter;

    // The current folder's full path, without a trailing delimiter except at "/".
    std::string Directory() const { return directory_; }
    // Makes a folder current (and the program's working folder) and fires OnChange. Raises
    // EInOutError for a folder that cannot be entered, leaving everything as it was.
    void SetDirectory(const std::string& path);

    // The volume that holds the current folder.
    std::string Drive() const;
    // Moves to the last folder visited on another volume in this run (its root at first);
    // the same volume changes nothing.
    void SetDrive(const std::string& root);

    // Opens the folder of the highlighted line, as a double click or Enter does.
    void OpenHighlighted();
    // Highlights the line of a folder shown in the tree (without opening it).
    bool Highlight(const std::string& path);

    void SetItemHeight(int designHeight);

private:
    // Opens a folder of the tree as the user does: the current one again is a re-entry.
    void Open(const std::string& path);
    void Rebuild();
    QTreeWidget* tree_;
    const QIcon openIcon_;
    const QIcon closedIcon_;
    std::string directory_;
    std::map<std::string, std::string> lastFolderOnVolume_;
};

} // namespace vcl
