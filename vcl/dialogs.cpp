#include "vcl/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace vcl {

kelmora::Seam<TDialogPresenter> DialogPresenter{
    []() -> std::unique_ptr<TDialogPresenter> { return std::make_unique<TQtDialogPresenter>(); }};

namespace {

QMessageBox::Icon iconOf(TMsgDlgType kind) {
    switch (kind) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int TQtDialogPresenter::Show(TMsgDlgType kind, const std::string& caption,
                             const std::string& text) {
    QMessageBox box(iconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    return mrOk;
}

std::string TDialogPresenter::SaveFileName(const std::string&, const std::string&,
                                           const std::string&) {
    return {};
}

std::string TQtDialogPresenter::SaveFileName(const std::string& caption,
                                             const std::string& suggested,
                                             const std::string& filter) {
    return QFileDialog::getSaveFileName(
               QApplication::activeWindow(), QString::fromStdString(caption),
               QString::fromStdString(suggested), QString::fromStdString(filter))
        .toStdString();
}

std::string DialogCaption(TMsgDlgType kind) {
    switch (kind) {
    case mtWarning:
        return "警告";
    case mtError:
        return "エラー";
    case mtInformation:
        return "情報";
    case mtConfirmation:
        return "確認";
    case mtCustom:
        break;
    }
    return {};
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons, int) {
    return DialogPresenter->Show(DlgType, DialogCaption(DlgType), Msg);
}

} // namespace vcl
