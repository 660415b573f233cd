// A browser window the user asked for (a click on a pane's frame, Enter): a toolbar with
// back, forward, reload / stop, the address (read-only, selectable), print to PDF and "open
// in the system's browser", the page, and a find bar. The title follows the page's title.
// Keys: Alt+Left / Alt+Right and the side buttons, F5 / Ctrl+R, Esc, Ctrl+F, F3 / Shift+F3,
// Ctrl+plus / minus / 0 and Ctrl+wheel, Ctrl+P, Ctrl+W. The window never keeps the program
// running once the main window has closed, and deletes itself when it is closed.
#pragma once

#include <QUrl>
#include <QWidget>

class QAction;
class QUrl;
class QLineEdit;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineView;

namespace vcl {

class TFindBar;
class TPageDialogs;
class TPdfPrint;
class TPageZoom;

class TBrowserWindow : public QWidget {
public:
    TBrowserWindow();

    QWebEngineView* View() const { return view_; }
    TFindBar* FindBar() const { return findBar_; }
    TPageZoom* Zoom() const { return zoom_; }
    TPageDialogs* Dialogs() const { return dialogs_; }
    QLineEdit* AddressLine() const { return address_; }
    QAction* OpenInSystemBrowserAction() const { return system_; }

    // Shows `url` as the program's own load.
    void Load(const QUrl& url);

    // Asks for a file name and prints the page into that PDF file. A window closed while it
    // prints goes once the file is written.
    void PrintToPdf();
    bool Printing() const;
    // Hands the address of the page shown to the system's browser (http and https only):
    // the address of the last load that succeeded, never one that failed, was stopped or
    // was written by the page without a load. The button is enabled only when there is one.
    void OpenInSystemBrowser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Follow();
    void Loaded(const QWebEngineLoadingInfo& info);
    QWebEngineView* view_;
    QWebEnginePage* page_ = nullptr;
    TPageZoom* zoom_;
    TFindBar* findBar_;
    TPageDialogs* dialogs_;
    QLineEdit* address_;
    QAction* back_;
    QAction* forward_;
    QAction* reload_;
    QAction* system_;
    QUrl loaded_; // the address of the page shown, once its load has succeeded
    TPdfPrint* print_;
    bool closeWhenPrinted_ = false;
};

// Pages open no further window while this many browser windows are open: a page that opens
// one on every load or every tick fills neither the screen nor the memory. The user's own
// windows (a frame click, Enter) always open.
constexpr int MostBrowserWindowsForPages = 12;

// Opens an address in a new browser window (none when the address is empty), kept until the
// end of the program unless the user closes it. With a find text, its find bar opens holding
// it and shows the first match.
TBrowserWindow* OpenBrowserWindow(const QUrl& url, const QString& findText = {});

} // namespace vcl
