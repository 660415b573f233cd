// Modal message boxes. Every box goes through one presenter, so that tests can install a
// recorder that keeps what was shown and answers at once.
#pragma once

#include "seam/seam.h"

#include <memory>
#include <string>

namespace vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;

enum TMsgDlgBtn { mbOK = 1 };
using TMsgDlgButtons = int;

inline constexpr int mrOk = 1;

class TDialogPresenter {
public:
    virtual ~TDialogPresenter() = default;
    // Shows a modal box with a single OK button and returns once it has been closed.
    virtual int Show(TMsgDlgType kind, const std::string& caption, const std::string& text) = 0;
    // Asks where to save a file, starting from a suggested name; empty when cancelled. A
    // presenter that cannot ask answers empty.
    virtual std::string SaveFileName(const std::string& caption, const std::string& suggested,
                                     const std::string& filter);
};

// The presenter that shows a modal QMessageBox.
class TQtDialogPresenter : public TDialogPresenter {
public:
    int Show(TMsgDlgType kind, const std::string& caption, const std::string& text) override;
    std::string SaveFileName(const std::string& caption, const std::string& suggested,
                             const std::string& filter) override;
};

// The presenter in use (the Qt one unless a scope has replaced it).
extern kelmora::Seam<TDialogPresenter> DialogPresenter;

// The caption of a box of the given kind: "エラー" for errors, "情報" for information.
std::string DialogCaption(TMsgDlgType kind);

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

} // namespace vcl
