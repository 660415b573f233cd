// Whether the user has just clicked or pressed a key in one of the program's windows. A page
// cannot make such input (its script's clicks stay inside the engine), so what a page asks for
// that reaches outside the program (a web address for the system's browser) must follow it.
#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace vcl {

class TUserGesture : public QObject {
public:
    // How long after the user's click or key press a page's request still counts as its answer.
    static constexpr int RecentMs = 1000;

    // Watches the application's input for as long as it lives.
    explicit TUserGesture(QObject* parent);
    bool Recent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer last_;
};

} // namespace vcl
