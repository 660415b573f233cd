// Start-up, the folder chain (drive box, folder tree, scan, list), "End" and the layout that
// follows the window's width.
#include "grid/form1.h"

#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/screen.h"

using namespace vcl;

void TForm1::FormCreate(TObject*) {
    SetTop(10);
    SetLeft(10);
    LastWidth = Width();
    BrowserTop = WebBrowser1->Top();
    BrowserLeft = WebBrowser1->Left();
    DirListTop = DirectoryListBox1->Top();
    ShowScrollBar(WebBrowser1->Handle(), SB_VERT, false);
    TitleText = "Kelmora ver.0.21";
}

void TForm1::DriveComboBox1Change(TObject*) {
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
}

void TForm1::DirectoryListBox1Change(TObject*) {
    CurrentFolder = DirectoryListBox1->Directory();
    SetCaption(TitleText);
    TCursorScope hourglass(crHourGlass);
    if (ScanFolder(CurrentFolder) < 0) {
        MessageDlg("ドライブが異常です", mtError, mbOK, 0);
        return;
    }
    Screen->SetCursor(crDefault);
    FillListBox();
    if (EntryCount != 0)
        ShowPage(1);
}

// At the first start the tree shows the working folder as its current line and nothing is
// listed: opening that line is the way to list it. Once something is listed, opening the
// current folder again changes nothing.
void TForm1::DirectoryListBox1Reenter(TObject* Sender) {
    if (ListBox1->Items->Count() == 0)
        DirectoryListBox1Change(Sender);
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
    int ListTop = (CurHeight * 101) / 200;
    Button1->SetTop(CurHeight - Button1->Height() - 50);
    ListBox1->SetTop(ListTop);
    ListBox1->SetHeight(ListTop - Button1->Height() - 70);
    DirectoryListBox1->SetHeight(ListTop - DirListTop - 20);
}
