// The page of a browser pane: a live thumbnail of an untrusted saved page (page_policy.h).
// Nothing it does may ask the user anything or hold the program up: its dialogs are answered
// at once, its requests for permissions, full screen and printing are refused, it opens no
// windows, and a local page cannot move the pane on to a remote address. A page that floods
// its console loses its renderer (console_bound.h).
#pragma once

#include "vcl/browser/console_bound.h"
#include "vcl/browser/file_reach.h"

#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

namespace vcl {

class TPanePage : public QWebEnginePage {
public:
    // Calls flooding, once and from the event loop (with the page's parent as its context),
    // when the page writes to its console faster than the bound.
    TPanePage(QWebEngineProfile* profile, QObject* parent, std::function<void()> flooding);
    // Loads `url` as the program's own load; beyond the reach of the page loaded before, the
    // window's name stays behind (window_name.h).
    void Open(const QUrl& url);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    std::function<void()> flooding_;
    TConsoleBound console_;
    TNavigationReach reach_;
};

} // namespace vcl
