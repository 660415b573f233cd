/*
 * Tracks one program-wide cursor over Qt's override stack and converts design sizes using the
 * current screen's resolution.
 */
#include "vcl/screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vcl {

namespace {
constexpr int kDesignPixelsPerInch = 120;
} // namespace

kelmora::Seam<TScreen> Screen{[] { return std::make_unique<TScreen>(); }};

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_)
        return;
    if (qGuiApp) {
        // Qt stacks override cursors, so the previous one is popped before another is pushed.
        if (cursor_ != crDefault)
            QGuiApplication::restoreOverrideCursor();
        if (cursor == crHourGlass)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    cursor_ = cursor;
}

int TScreen::PixelsPerInch() const {
    if (ppi_ > 0)
        return ppi_;
    if (qGuiApp && QGuiApplication::primaryScreen())
        return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    return 96;
}

int ScaleDesign(int value) {
    // The wide product avoids int overflow. At 96 dots per inch, 13 gives 1248, plus 60 is 1308,
    // and division yields 10; -13 mirrors this to -10.
    long long scaled = static_cast<long long>(value) * Screen->PixelsPerInch();
    long long half = kDesignPixelsPerInch / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignPixelsPerInch
                                        : -((-scaled + half) / kDesignPixelsPerInch));
}

} // namespace vcl
