// The screen: the program-wide cursor and the resolution that design geometry is scaled to.
#pragma once

#include "seam/seam.h"

namespace vcl {

enum TCursor { crDefault = 0, crHourGlass = -11 };

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // Logical dots per inch of the primary screen, unless a fixed value was set.
    int PixelsPerInch() const;
    // Fixes the resolution (0 follows the screen again); tests use it for exact geometry.
    void SetPixelsPerInch(int ppi) { ppi_ = ppi; }

private:
    TCursor cursor_ = crDefault;
    int ppi_ = 0;
};

// The screen in use; tests fix its resolution or replace it for a scope.
extern kelmora::Seam<TScreen> Screen;

// Shows a cursor for the life of the scope and puts the default back on every way out.
class TCursorScope {
public:
    explicit TCursorScope(TCursor cursor) { Screen->SetCursor(cursor); }
    ~TCursorScope() { Screen->SetCursor(crDefault); }
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;
};

// Scales a design value from 120 dots per inch to the screen's, rounding to nearest.
int ScaleDesign(int value);

} // namespace vcl
