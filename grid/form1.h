// kelmora-grid's main window: the folder column at the left, the nine thumbnail panes at the
// right and the opener, a browser control out of view that opens entries in new windows.
#pragma once

#include "grid/entry_list.h"

#include "vcl/browser/webbrowser.h"
#include "vcl/command_line.h"
#include "vcl/filectrl.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;
class TPageTexts;
class TSearchBar;

using vcl::TObject;
using vcl::TShiftState;
using vcl::WORD;

class TForm1 : public vcl::TForm {
public:
    TForm1();

    vcl::TDriveComboBox* DriveComboBox1;
    vcl::TDirectoryListBox* DirectoryListBox1;
    vcl::TButton* Button1;
    vcl::TListBox* ListBox1;
    vcl::TWebBrowser* WebBrowser10;
    vcl::TGroupBox* GroupBox1;
    vcl::TWebBrowser* WebBrowser1;
    vcl::TGroupBox* GroupBox2;
    vcl::TWebBrowser* WebBrowser2;
    vcl::TGroupBox* GroupBox3;
    vcl::TWebBrowser* WebBrowser3;
    vcl::TGroupBox* GroupBox4;
    vcl::TWebBrowser* WebBrowser4;
    vcl::TGroupBox* GroupBox5;
    vcl::TWebBrowser* WebBrowser5;
    vcl::TGroupBox* GroupBox6;
    vcl::TWebBrowser* WebBrowser6;
    vcl::TGroupBox* GroupBox7;
    vcl::TWebBrowser* WebBrowser7;
    vcl::TGroupBox* GroupBox8;
    vcl::TWebBrowser* WebBrowser8;
    vcl::TGroupBox* GroupBox9;
    vcl::TWebBrowser* WebBrowser9;
    vcl::TButton* Button2;
    TSearchBar* SearchBar;

    void DriveComboBox1Change(TObject* Sender);
    void DirectoryListBox1Change(TObject* Sender);
    void DirectoryListBox1Reenter(TObject* Sender);
    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ListBox1Click(TObject* Sender);
    void GroupBox1Click(TObject* Sender);
    void GroupBox2Click(TObject* Sender);
    void GroupBox3Click(TObject* Sender);
    void GroupBox4Click(TObject* Sender);
    void GroupBox5Click(TObject* Sender);
    void GroupBox6Click(TObject* Sender);
    void GroupBox7Click(TObject* Sender);
    void GroupBox8Click(TObject* Sender);
    void GroupBox9Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void WebBrowserZoomWheel(TObject* Sender, int Steps);
    // Esc in a pane that holds the keyboard.
    void WebBrowserEscape(TObject* Sender);

    // Fills the entry list with the web pages of a folder; 1 on success, -1 on failure. A
    // failed scan leaves the list as it was.
    int ScanFolder(const std::string& folder);
    void FillListBox();
    void ShowPage(int a);
    void ShowInPane(const std::u16string& address, int number, int flags);
    void ReadTypedUrls();
    // Zooms all nine panes together: +1 larger, -1 smaller, 0 back to the fitted size.
    void ZoomPanes(int Step);
    // Shows the folder given on the command line, as entering it in the folder tree does.
    void OpenStartFolder(const vcl::TCommandLine& command);

    // The state of the window's life.
    std::string CurrentFolder;
    std::string TitleText;
    int LastWidth = 0;
    int CurWidth = 0;
    int CurHeight = 0;
    int BrowserLeft = 0;
    int BrowserTop = 0;
    int DirListTop = 0;

    TEntryList FList;
    // The list the next scan is built in: the one FList held before the last scan, whose
    // slots and strings a scan reuses instead of making a new list each time.
    TEntryList ScanBuffer;
    int EntryCount = 0;
    int CurrentPage = 0;

    // The search (search.cpp). Ctrl+F opens the bar; Enter searches the list the bar last
    // searched, or the one shown; the hits replace the list until the bar closes.
    void OpenSearchBar();
    void SearchPages(const QString& words);
    // Esc while the pages are read: stops reading; false when nothing was read.
    bool StopSearch();
    void CloseSearch();
    // A new list (a scan, the typed addresses) makes the one searched and its texts history.
    void ForgetSearch();
    // The words a browser window opened from the list finds: those of the search whose hits
    // the list shows, else none.
    std::u16string FindTextForEntries() const;

    struct TShownList {
        TEntryList List;
        int Count = 0;
        int Page = 0;
        int Index = -1;
    };
    // The list the search searches, as it was shown, while hits stand in its place.
    std::optional<TShownList> SearchedList;
    std::unique_ptr<TPageTexts> PageTexts;
    QString SearchedWords;
    bool HitsShown = false;

    std::array<std::string, 101> TypedUrlList; // elements 1 to 100
    int TypedUrlCount = 0;

    // Pane n (1 to 9): its frame and its browser control.
    vcl::TGroupBox* PaneFrame(int n) const { return Frames[static_cast<size_t>(n)]; }
    vcl::TWebBrowser* PaneBrowser(int n) const { return Browsers[static_cast<size_t>(n)]; }

    ~TForm1() override;

private:
    void OpenEntry(int slot);
    void SearchTick();
    void ShowSearchProgress();
    void ShowHits(const std::vector<bool>& hits, int unreadable);
    void ShowSearchedList();
    QTimer* SearchTimer = nullptr;
    std::vector<std::string> PendingWords;
    std::array<vcl::TGroupBox*, 10> Frames{};
    std::array<vcl::TWebBrowser*, 10> Browsers{};
};

extern TForm1* Form1;

// What kelmora-grid accepts on its command line.
extern const vcl::TProgramCommand GridCommand;
