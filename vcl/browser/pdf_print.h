// Prints a view's page into a PDF file that the user names, as browsers do: the save dialog
// offers the page's title as the file's name. One file at a time.
#pragma once

#include "vcl/browser/page_zoom.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWebEnginePage;

namespace vcl {

class TPdfPrint : public QObject {
public:
    TPdfPrint(TPageSource page, QObject* parent);
    // Asks for a file name and starts writing the page there; nothing when the dialog is
    // cancelled or a file is still being written.
    void Start();
    bool Printing() const { return !printing_.isNull(); }
    // Called once the file is written or has failed (a page that went away while it printed
    // fails). Without a handler a failure is told in an error box.
    std::function<void(bool success)> OnFinished;
    // The error box for a file that could not be written.
    static void ReportFailure();

private:
    void Finish(bool success);
    TPageSource page_;
    QPointer<QWebEnginePage> printing_;
};

} // namespace vcl
