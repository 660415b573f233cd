// What the pages a browser control shows may do. The pages come from folders the user merely
// browses (saved pages, compiled help files) and are treated as hostile; this is the one place
// that states the rules, and the files beside it enforce them.
//
// - Addresses: the control navigates only to the schemes NavigableSchemes lists; any other
//   address is refused before it reaches the engine (webbrowser.cpp, AddressToUrl).
// - Nothing in a page starts another program: the profile's unknown-scheme policy is
//   "disallow" (GuardProfile), and every page, pane and browser window alike, refuses to
//   navigate itself or a frame to an address that is not navigable (IsNavigableFromPage), on
//   a click as by script. The engine's own data: and blob: documents stay: they never leave it.
// - Network: nothing a page that is not itself remote holds may reach a remote address: no
//   image, script, frame, form, fetch, beacon or socket (request_guard.*). The engine names
//   the page a window shows now as a request's first party, also for a worker of the page
//   before it, so a request passes only when its maker is a web document or worker too: a
//   local page's workers stay off the web after their window has moved on, and so do
//   documents and workers of no origin of their own (data: workers, sandboxed frames; a web
//   page's ones too, the price of telling them apart from a local page's). A local page
//   cannot take a pane or one of its frames to a remote address (pane_page.*). Local documents
//   have no peer connections and no WebTransport, which open sockets that no request check
//   sees (GuardProfile's script, and the engine flags in engine_setup.cpp). The script runs in
//   every document that loads and guards, before the page can use it, every window the page
//   can reach that loads none of its own: frames made, written or moved by script, frames
//   inside shadow roots, the empty document a frame holds until its own arrives, windows
//   opened empty. A frame the parser makes is guarded by a watch of the parser, which
//   every local page whose file the program read before the engine did, found unchanged for
//   a few seconds and making no frame goes without (frame_verdict.h, guard_script.h):
//   anything in doubt is watched. WebRTC sends no UDP from any document (no STUN, TURN over
//   UDP, host candidates or mDNS), by an engine switch that holds whatever runs in the page.
// - Files: a local page reads only the files of its own folder and below (its _files folder,
//   frames saved beside it) and no help file; a help topic only the help files of its own
//   folder and no other file. Every stylesheet, image, script, frame, object, worker, XHR and
//   fetch passes this check (file_reach.h, in request_guard.*). Local documents share one
//   origin in the engine (its default, which a page's frames, workers, canvases and requests
//   within its folder need), so a page reads whatever a window or frame it can reach shows:
//   no navigation that a page starts, of its own window, a frame, a window it opened or that
//   opened it, a named window, or through their history, takes any of them to a local
//   document outside the reach of the page the program last loaded into that window; a
//   window a page opens has its opener's reach (TNavigationReach in file_reach.h, used by
//   pane_page.* and browser_window.cpp). Nor does a navigation a page starts take a window
//   or frame whose page the program loaded from this machine to a document the engine may
//   read with its XML parser (MayBeReadAsXml): that parser runs a document's first scripts
//   and makes its frames before the guard's script runs there, so the guard could not keep
//   those frames from handing out peer connections. A saved page therefore shows no frame
//   of, and follows no link to, its .xhtml, .svg or .xml files, files of names the list
//   there does not know, or documents it makes from Blobs or XML data: addresses. The
//   program's own loads of whole pages are not limited (it opens only pages and web archives
//   itself); one that leaves the reach of the page before empties the window's name for the
//   new page, which would otherwise read what the former one left there (window_name.h).
// - Storage: that one origin would let a page of one folder read what a page of another
//   stored (and help topics, whatever their file's folder, share one origin of their own),
//   so local documents and help topics store nothing: the profile's cookie filter, which
//   the engine asks before a document opens localStorage, sessionStorage, IndexedDB, the
//   cache storage or a lock as before cookies, refuses every such first party and origin,
//   and the page gets the SecurityError a browser gives where storage is blocked
//   (GuardProfile). A web page
//   keeps its storage. A local document has no BroadcastChannel either, on which every
//   document of that origin would hear every other (GuardProfile's script). The engine does
//   not ask the filter for a worker's IndexedDB, cache storage or locks, and runs no script
//   of ours in workers: so a local document's dedicated workers (from its files, from blobs,
//   and their own workers) start from a script of the guard's that takes those and the
//   channel away before the worker's own script runs, with relative addresses resolving as
//   before; data: workers have an origin of their own and start as they are; module workers
//   are refused. No page has shared workers (engine_setup.cpp).
// - Special files: only regular files (and folders) are loaded. A named pipe, a device or a
//   socket under a page's name, a typed address or anything a page points at would hold the
//   engine's file loader in its open() or feed it for ever, and the engine's shutdown waits
//   for that loader; every request for one is refused, in panes and browser windows alike
//   (request_guard.*).
// - A page's console writes go nowhere: the console's functions do nothing in every window
//   the page can reach, the ones above included, so a page logging without end cannot fill
//   the program with messages (GuardProfile). What that script does not reach (a worker's
//   console) is bounded where the messages arrive: a page that writes more than 2000 within
//   a second loses its renderer, a pane's page as a renderer past its budget does, a browser
//   window's as if it had crashed (console_bound.h).
// - Help topics are local documents served by the help-file library, which gives each topic
//   a content policy that keeps its scripts from reading other files (chm/chm_content.h).
//   The help files themselves are parsed by a process of its own, which gets each file as a
//   read-only descriptor; its crash or hang fails one request (chm/help_reader.h), and the
//   objects the engine holds stay within a budget (chm/chm_handler.h). A topic's link to
//   the web leads to our page about it, of an origin of its own that no topic can read or
//   script; its button hands the address to the system's browser only after the user's own
//   click or key while the page has been in full view for half a second (chm/web_link.h).
// - A pane asks the user nothing and holds nothing up: its alerts, confirms, prompts and file
//   choosers are answered at once; permissions, full screen, protocol handlers, file-system
//   access and storage quota are refused; a print request goes unanswered; it opens no
//   windows, reads no clipboard, captures no screen and plays no sound (pane_page.*).
// - A pane's page costs at most its own pane: a renderer that does not answer a probe for a
//   second, or still loads a second after its last address, gets a fresh page (and the busy
//   renderer goes away) when the pane is given its next address; a renderer past its memory
//   budget loses its page at once; no renderer runs before its pane is given a page
//   (qtwebengine.cpp, renderer_check.*). A page's script heap is capped: a page that keeps
//   allocating objects ends its own renderer near the cap, and the pane shows its next page
//   in a fresh one (engine_setup.cpp).
// - Nothing is written: every download is refused by the shared profile (qtwebengine.cpp).
// - A browser window is a full view the user asked for and behaves as in a browser: its
//   whole-page loads are the engine's, it may open windows of its own; what its pages load
//   still passes the profile's request guard. Its page's dialogs block no window, close with
//   the window, and after the second one the page's further dialogs are suppressed
//   (page_dialogs.*). Its page is handed to the system's browser only when the user presses
//   the window's button for it, and only an http or https address (system_browser.*): the
//   address of the page shown once its load succeeded, never one that failed or was stopped,
//   nor one the page wrote into the address without a load (browser_window.*).
#pragma once

#include <QString>
#include <QUrl>

#include <set>
#include <string>

namespace vcl {

// The schemes the browser control navigates to; any other address is refused.
const std::set<std::string>& NavigableSchemes();

// Whether a page may take itself or one of its frames to `url`: the navigable schemes, the
// engine's own data: and blob: documents, which no other program handles, and our pages
// about help topics' links to the web (chm/web_link.h).
bool IsNavigableFromPage(const QUrl& url);

// An address served over the network (http, https, ws, wss).
bool IsRemoteUrl(const QUrl& url);

// The text the engine asks a page's confirm handler with when a page that has a
// "beforeunload" handler is about to be left. Leaving is always allowed where no user answers.
QString LeavePageQuestion();

// Whether the engine may read the document at `url` with its XML parser (as XHTML, SVG, XML,
// or XML and an XSLT stylesheet): a data: address whose type names XML, any blob: address
// (its type is the Blob's, which the address does not show), and a local file unless its name
// gives it a type the engine reads otherwise (a page, a web archive, plain text, an image, a
// sound or a video), and so does the file a link leads to, or it is a folder (its listing is a
// page). The engine takes a file's type
// from its name first, and reads a file whose name gives none to find one, so only a list of
// known names is safe: every other name counts as XML.
bool MayBeReadAsXml(const QUrl& url);

// A file address naming something that exists but is neither a regular file nor a folder
// (followed through links): a named pipe, a device, a socket. Nothing is opened to tell.
bool IsSpecialLocalFile(const QUrl& url);

} // namespace vcl
