// The file list: the names, in name order, of the ordinary files of one folder that match a mask of
// ";"-separated patterns, one name a line.
#pragma once

#include "vcl/controls.h"

#include <string>
#include <vector>

namespace vcl {

class TFileListBox : public TControl {
public:
    // Starts on the program's working folder with the mask "*.*".
    explicit TFileListBox(TControl* Owner);

    // Fires at every change of the selection by mouse or keyboard, not when set by program.
    TNotifyEvent OnClick;
    // Fires at a double click on a line, after the OnClick that its first click caused.
    TNotifyEvent OnDblClick;

    std::string Directory() const { return directory_; }
    // Shows another folder's files; the reloaded list has no line selected.
    void SetDirectory(const std::string& path);
    std::string Mask() const { return mask_; }
    // Patterns separated by ";", matched without regard to case; reloads like SetDirectory.
    void SetMask(const std::string& mask);

    // The full path of the selected file, or empty when no line is selected.
    std::string FileName() const;

    // The names listed, each with its bytes exactly as the folder holds them.
    int Count() const;
    std::string Item(int index) const;
    // The selected line, from 0; -1 when none is selected.
    int ItemIndex() const;
    // Selects a line (-1: none) without firing OnClick.
    void SetItemIndex(int index);

    void SetItemHeight(int designHeight);

private:
    class FileList;
    void Reload();

    FileList* list_;
    std::string directory_;
    std::string mask_ = "*.*";
};

// The names of the ordinary files of a folder (no folders, no hidden files) that match any of
// the ";"-separated patterns, in the enumeration's name order (NameOrderLess). A folder that cannot
// be listed gives none.
std::vector<std::string> MatchingFiles(const std::string& folder, const std::string& mask);

// Whether a file of this name is one the list shows with the mask: it matches one of the
// patterns and is not hidden.
bool FileListShows(const std::string& name, const std::string& mask);

} // namespace vcl
