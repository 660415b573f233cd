// kelmora-single's main window: the drive box, folder tree and file list at the left, the
// "one click" box and "End" under them, and one large browser pane at the right.
#pragma once

#include "vcl/browser/webbrowser.h"
#include "vcl/command_line.h"
#include "vcl/filectrl.h"
#include "vcl/filelistbox.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <string>

using vcl::TObject;
using vcl::TShiftState;
using vcl::WORD;

class TForm1 : public vcl::TForm {
public:
    TForm1();

    vcl::TWebBrowser* WebBrowser1;
    vcl::TDriveComboBox* DriveComboBox1;
    vcl::TDirectoryListBox* DirectoryListBox1;
    vcl::TFileListBox* FileListBox1;
    vcl::TButton* Button1;
    vcl::TCheckBox* CheckBox1;

    void DriveComboBox1Change(TObject* Sender);
    void DirectoryListBox1Change(TObject* Sender);
    void FileListBox1DblClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FileListBox1Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormResize(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    // Asks the pane to show an address: one navigation request, in the pane itself.
    void OpenInBrowser(const std::u16string& address);
    // Chooses and opens the file given on the command line, as a click in the list does.
    void OpenStartFile(const vcl::TCommandLine& command);

    // The state of the window's life.
    std::string TitleText;
    int LastWidth = 0;
    int CurWidth = 0;
    int CurHeight = 0;
    int BrowserLeft = 0;
    int BrowserTop = 0;
    int DirListTop = 0;

    // 1: every change of the file list's selection opens the file; -1: a double click or
    // Enter does.
    int OneClickMode = 0;
    // The full path last taken from the file list, and its extension while it is tested.
    std::string SelectedFile;
    std::string SelectedExt;

private:
    // The window title that names the chosen file.
    std::string TitleOfSelectedFile() const;
    // Whether SelectedExt is one of the spellings that the pane opens.
    bool SelectedExtOpens() const;
};

extern TForm1* Form1;

// The file list's mask: the files the program shows.
inline constexpr const char* FileListMask = "*.htm;*.html;*.mht;*.chm";

// What kelmora-single accepts on its command line.
extern const vcl::TProgramCommand SingleCommand;
