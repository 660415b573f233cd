// Opening the file chosen in the file list in the pane: at every change of the selection in
// one-click mode, at a double click in either mode, and at Enter in double-click mode.
#include "single/form1.h"

#include "vcl/dialogs.h"
#include "vcl/sysutils.h"

#include <algorithm>
#include <array>

using namespace vcl;

namespace {

// The extensions that open, compared byte for byte: only these spellings.
constexpr std::array<const char*, 8> OpenedExtensions = {".HTM",  ".htm",  ".MHT", ".mht",
                                                         ".HTML", ".html", ".CHM", ".chm"};

void ShowNoFile() {
    MessageDlg("ファイルがありません", mtError, mbOK, 0);
}

} // namespace

std::string TForm1::TitleOfSelectedFile() const {
    return TitleText + "   " + ExtractFileName(SelectedFile);
}

bool TForm1::SelectedExtOpens() const {
    return std::any_of(OpenedExtensions.begin(), OpenedExtensions.end(),
                       [this](const char* ext) { return SelectedExt == ext; });
}

void TForm1::OpenInBrowser(const std::u16string& address) {
    OleVariant Flags(0);
    OleVariant TargetFrameName;
    OleVariant PostData;
    OleVariant Headers;
    WebBrowser1->Navigate(address, Flags, TargetFrameName, PostData, Headers);
}

void TForm1::CheckBox1Click(TObject*) {
    OneClickMode = CheckBox1->Checked() ? 1 : -1;
}

void TForm1::FileListBox1Click(TObject*) {
    SelectedFile = FileListBox1->FileName();
    SetCaption(TitleOfSelectedFile());
    if (OneClickMode == -1)
        return;
    if (!FileExists(SelectedFile)) {
        ShowNoFile();
        return;
    }
    SelectedExt = ExtractFileExt(SelectedFile);
    if (!SelectedExtOpens())
        return;
    OpenInBrowser(WideString(SelectedFile));
}

void TForm1::FileListBox1DblClick(TObject*) {
    SelectedFile = FileListBox1->FileName();
    if (!FileExists(SelectedFile)) {
        ShowNoFile();
        return;
    }
    SetCaption(TitleOfSelectedFile());
    SelectedExt = ExtractFileExt(SelectedFile);
    if (!SelectedExtOpens())
        return;
    OpenInBrowser(WideString(SelectedFile));
}

void TForm1::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (OneClickMode != -1)
        return;
    if (Key != VK_RETURN)
        return;
    if (!FileExists(SelectedFile)) {
        ShowNoFile();
        return;
    }
    SelectedFile = FileListBox1->FileName();
    SelectedExt = ExtractFileExt(SelectedFile);
    if (!SelectedExtOpens())
        return;
    OpenInBrowser(WideString(SelectedFile));
}
