// The application object's own services: the Qt halter that ends the program, and the
// language of Qt's own texts.
#include "vcl/application.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(Halter, LeavesTheEventLoopWithTheExitCodeWithoutClosingWindows) {
    QWidget window;
    window.show();
    QTimer::singleShot(0, [] { vcl::TQtHalter().Halt(0); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(window.isVisible());
}

// Qt's own dialogs speak Japanese whatever the session's locale (the tests run in C.UTF-8):
// the save dialog a page's PDF goes through, with its labels and buttons.
TEST(Language, QtsSaveDialogSpeaksJapanese) {
    QFileDialog dialog(nullptr, QString::fromUtf8("PDFに保存"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const std::pair<QFileDialog::DialogLabel, const char*> labels[] = {
        {QFileDialog::LookIn, "アドレス:"},         {QFileDialog::FileName, "ファイル名(&N):"},
        {QFileDialog::FileType, "ファイルの種類:"}, {QFileDialog::Accept, "保存(&S)"},
        {QFileDialog::Reject, "キャンセル"},
    };
    for (const auto& [label, text] : labels)
        EXPECT_EQ(dialog.labelText(label).toStdString(), text);
}
