// The dialogs a page in a browser window may open (alert, confirm, prompt). They belong to
// that window alone: no window is blocked by them, closing the window closes an open dialog
// with it, and after a page's second dialog its further dialogs are suppressed,
// as browsers offer, so that a page cannot hold the user in a loop of dialogs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace vcl {

class TPageDialogs : public QObject {
public:
    // How many dialogs a page shows before the rest are suppressed.
    static constexpr int Shown = 2;

    explicit TPageDialogs(QWidget* window);

    void Alert(const QString& text);
    bool Confirm(const QString& text);
    bool Prompt(const QString& text, const QString& defaultValue, QString* result);
    // Closes a dialog that is open and suppresses every further one: the window is going.
    void CloseAll();
    int Count() const { return count_; }

private:
    // Shows the dialog modal to the window only and waits until it is closed; false when
    // the window closed it.
    bool Run(QDialog* dialog);
    bool MayShow();
    QWidget* window_;
    QPointer<QDialog> open_;
    int count_ = 0;
    bool closed_ = false;
};

} // namespace vcl
