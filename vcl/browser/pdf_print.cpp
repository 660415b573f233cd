#include "vcl/browser/pdf_print.h"

#include "vcl/dialogs.h"

#include <QWebEnginePage>

namespace vcl {

TPdfPrint::TPdfPrint(TPageSource page, QObject* parent) : QObject(parent), page_(std::move(page)) {}

void TPdfPrint::Start() {
    QWebEnginePage* page = page_();
    if (Printing() || !page)
        return;
    QString name = page->title().trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("page");
    const std::string path =
        DialogPresenter->SaveFileName("PDFに保存", name.toStdString() + ".pdf", "PDF (*.pdf)");
    // The dialog runs the event loop: the page may have gone meanwhile.
    page = page_();
    if (path.empty() || !page)
        return;
    printing_ = page;
    connect(page, &QWebEnginePage::pdfPrintingFinished, this,
            [this, page](const QString&, bool success) {
                if (printing_ == page)
                    Finish(success);
            });
    // Both connections go when the file is done: only a page that goes first fails here.
    connect(page, &QObject::destroyed, this, [this] { Finish(false); });
    page->printToPdf(QString::fromStdString(path));
}

void TPdfPrint::Finish(bool success) {
    if (printing_)
        disconnect(printing_, nullptr, this, nullptr);
    printing_ = nullptr;
    if (OnFinished)
        OnFinished(success);
    else if (!success)
        ReportFailure();
}

void TPdfPrint::ReportFailure() {
    MessageDlg("PDFファイルを保存できませんでした", mtError, mbOK, 0);
}

} // namespace vcl
