// The engine draws a page into a texture, which its top-level window composes: that window
// must be made with a surface that can (OpenGL here). Qt chooses a window's surface when it
// makes the window, from the texture widgets among its children; the engine's own widget only
// comes with the first page, and Qt would then make the shown window anew (a new native
// window, unmapped and mapped again). A hidden texture widget that never draws, placed beside
// the view before the window is made, has it made once with the surface it needs.
#pragma once

class QWidget;

namespace vcl {

// Places the hidden texture widget in a widget that will hold a page's view.
void DeclarePageSurface(QWidget* host);

} // namespace vcl
