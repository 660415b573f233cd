#include "vcl/browser/page_dialogs.h"

#include "vcl/browser/page_policy.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>

namespace vcl {

TPageDialogs::TPageDialogs(QWidget* window) : QObject(window), window_(window) {}

bool TPageDialogs::MayShow() {
    if (closed_ || count_ >= Shown)
        return false;
    ++count_;
    return true;
}

bool TPageDialogs::Run(QDialog* dialog) {
    // Not modal: a window blocked by a modal dialog ignores the request to close it. The
    // dialog stays above its window, and the page waits for the answer anyway.
    dialog->setWindowModality(Qt::NonModal);
    open_ = dialog;
    // The window is not deleted while its page waits here; if it is closed meanwhile it
    // goes once the page has its answer.
    const bool deletesOnClose = window_->testAttribute(Qt::WA_DeleteOnClose);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec();
    open_.clear();
    window_->setAttribute(Qt::WA_DeleteOnClose, deletesOnClose);
    if (closed_ && deletesOnClose)
        window_->deleteLater();
    return !closed_;
}

void TPageDialogs::Alert(const QString& text) {
    if (!MayShow())
        return;
    QMessageBox box(QMessageBox::NoIcon, window_->windowTitle(), text, QMessageBox::Ok, window_);
    Run(&box);
}

bool TPageDialogs::Confirm(const QString& text) {
    // A suppressed question about leaving the page lets the user leave.
    if (!MayShow())
        return text == LeavePageQuestion();
    // The engine asks about leaving in English; the window asks in its own language.
    const QString question = text == LeavePageQuestion()
                                 ? QStringLiteral("このページから移動しますか？"
                                                  "行った変更は保存されない可能性があります。")
                                 : text;
    QMessageBox box(QMessageBox::Question, window_->windowTitle(), question,
                    QMessageBox::Ok | QMessageBox::Cancel, window_);
    return Run(&box) && box.clickedButton() == box.button(QMessageBox::Ok);
}

bool TPageDialogs::Prompt(const QString& text, const QString& defaultValue, QString* result) {
    if (!MayShow())
        return false;
    QInputDialog input(window_);
    input.setWindowTitle(window_->windowTitle());
    input.setLabelText(text);
    input.setTextValue(defaultValue);
    const bool accepted = Run(&input) && input.result() == QDialog::Accepted;
    if (accepted && result)
        *result = input.textValue();
    return accepted;
}

void TPageDialogs::CloseAll() {
    closed_ = true;
    if (open_)
        open_->reject();
}

} // namespace vcl
