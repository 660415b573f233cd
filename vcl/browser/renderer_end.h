// A page's guard (page_guard.js) asks for its renderer to end when a link or form that a
// script clicked or submitted has opened a window without a name on a javascript: address:
// the address runs in a later task, in an empty document no script of ours can reach. The
// guard asks with a prompt, and the renderer waits for the answer, so a renderer ended then
// never runs that task. A page that asks for it by itself only ends its own renderer.
#pragma once

class QString;
class QWebEnginePage;

namespace vcl {

// The prompt text with which the guard asks.
const QString& RendererEndRequest();

// Ends the renderer of `page` at once (the page then shows as one whose renderer crashed).
void EndRenderer(QWebEnginePage* page);

// Ends the renderer of `page` at once when `message` of its prompt asks for that, and says
// whether it did.
bool EndRendererIfAsked(QWebEnginePage* page, const QString& message);

} // namespace vcl
