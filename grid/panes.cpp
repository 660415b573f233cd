// The nine panes: a page of the entry list at a time, each entry live in a small browser
// whose frame shows the entry's slot number; a click on a frame, or Enter, opens the entry
// in a new browser window through the opener.
#include "grid/form1.h"

#include "vcl/sysutils.h"

#include <exception>

using namespace vcl;

void TForm1::ShowInPane(const std::u16string& address, int number, int flags) {
    OleVariant Flags(flags);
    OleVariant TargetFrameName, PostData, Headers;
    const int r = number % 10;
    TWebBrowser* browser = r >= 1 ? PaneBrowser(r) : WebBrowser10;
    browser->Navigate(u"", Flags, TargetFrameName, PostData, Headers);
    browser->Navigate(address, Flags, TargetFrameName, PostData, Headers);
    if (r >= 1)
        PaneFrame(r)->SetCaption(IntToStr(number));
}

void TForm1::ShowPage(int a) {
    if (IsSeparatorSlot(a))
        return;
    CurrentPage = PageOfSlot(a);
    const int first = 10 * (CurrentPage - 1) + 1;
    // A refused address leaves its pane blank and the others showing their pages; the first
    // refusal is reported once the page is shown.
    std::exception_ptr refused;
    for (int s = first; s <= first + 8; ++s) {
        const FListType e = SlotOf(FList, s);
        const std::string path = AddressOf(e);
        const int number = FileExists(path) ? e.Number : s;
        try {
            ShowInPane(WideString(path), number, 0);
        } catch (const EOleException&) {
            if (!refused)
                refused = std::current_exception();
        }
    }
    if (refused)
        std::rethrow_exception(refused);
}

void TForm1::ListBox1Click(TObject*) {
    const int a = ListBox1->ItemIndex() + 1;
    if (IsSeparatorSlot(a))
        return;
    if (PageOfSlot(a) == CurrentPage)
        return;
    ShowPage(a);
}

void TForm1::OpenEntry(int slot) {
    // An entry opened from a search's hits shows where the words are.
    WebBrowser10->SetFindText(FindTextForEntries());
    ShowInPane(WideString(AddressOf(SlotOf(FList, slot))), 10, navOpenInNewWindow);
}

void TForm1::GroupBox1Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox1->Caption(), 0));
}
void TForm1::GroupBox2Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox2->Caption(), 0));
}
void TForm1::GroupBox3Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox3->Caption(), 0));
}
void TForm1::GroupBox4Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox4->Caption(), 0));
}
void TForm1::GroupBox5Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox5->Caption(), 0));
}
void TForm1::GroupBox6Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox6->Caption(), 0));
}
void TForm1::GroupBox7Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox7->Caption(), 0));
}
void TForm1::GroupBox8Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox8->Caption(), 0));
}
void TForm1::GroupBox9Click(TObject*) {
    OpenEntry(StrToIntDef(GroupBox9->Caption(), 0));
}

void TForm1::ZoomPanes(int Step) {
    for (int n = 1; n <= 9; ++n) {
        TWebBrowser* browser = PaneBrowser(n);
        if (Step > 0)
            browser->ZoomIn();
        else if (Step < 0)
            browser->ZoomOut();
        else
            browser->ResetZoom();
    }
}

void TForm1::WebBrowserZoomWheel(TObject*, int Steps) {
    ZoomPanes(Steps);
}

void TForm1::WebBrowserEscape(TObject*) {
    // Tab leads into a pane's page and through its links: Esc is the way back to the list.
    ListBox1->SetFocus();
}

void TForm1::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        OpenEntry(ListBox1->ItemIndex() + 1);
        return;
    }
    if (!(Shift & ssCtrl) || (Shift & ssAlt))
        return;
    if (Key == VK_OEM_PLUS || Key == VK_ADD) {
        ZoomPanes(+1);
        Key = 0;
    } else if (Key == VK_OEM_MINUS || Key == VK_SUBTRACT) {
        ZoomPanes(-1);
        Key = 0;
    } else if (Key == '0' || Key == VK_NUMPAD0) {
        ZoomPanes(0);
        Key = 0;
    } else if (Key == 'F') {
        OpenSearchBar();
        Key = 0;
    }
}
