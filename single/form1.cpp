// Start-up, the chain drive box → folder tree → file list, "End" and the layout that follows
// the window's width.
#include "single/form1.h"

#include "vcl/application.h"

using namespace vcl;

void TForm1::FormCreate(TObject*) {
    SetTop(100);
    SetLeft(100);
    FileListBox1->SetMask(FileListMask);
    LastWidth = Width();
    BrowserTop = WebBrowser1->Top();
    BrowserLeft = WebBrowser1->Left();
    DirListTop = DirectoryListBox1->Top();
    SetWindowState(wsMaximized);
    TitleText = "Kelmora ver.0.04";
    OneClickMode = 1;
}

void TForm1::DriveComboBox1Change(TObject*) {
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
}

void TForm1::DirectoryListBox1Change(TObject*) {
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    SetCaption(TitleText);
}

void TForm1::Button1Click(TObject*) {
    Application->Halt(0);
}

void TForm1::FormResize(TObject*) {
    CurWidth = Width();
    CurHeight = Height();
    if (CurWidth == LastWidth)
        return;
    WebBrowser1->SetWidth(CurWidth - BrowserLeft - 30);
    WebBrowser1->SetHeight(CurHeight - BrowserTop - 50);
    LastWidth = CurWidth;
    const int ListTop = (CurHeight * 101) / 200;
    const int fileListHeight = ListTop - 20 - Button1->Height() - 50;
    const int treeHeight = ListTop - DirListTop - 20;
    Button1->SetTop(CurHeight - Button1->Height() - 50);
    CheckBox1->SetTop(CurHeight - CheckBox1->Height() - 50);
    FileListBox1->SetTop(ListTop);
    FileListBox1->SetHeight(fileListHeight);
    DirectoryListBox1->SetHeight(treeHeight);
}
