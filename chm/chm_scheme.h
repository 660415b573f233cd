#pragma once

#include <QUrl>

#include <functional>

class QWebEngineProfile;

// Compiled help files (.chm) shown in the embedded browser. The engine cannot read them, so
// they are served through a URL scheme of their own (its addresses: chm_url.h). Topics are
// local documents; their scripts cannot read other files.
namespace kelmora::chm {

// Registers the help-file scheme with the engine, and that of our pages about topics' links
// to the web (web_link.h). Must run before the QApplication is constructed.
void RegisterScheme();

// Serves both schemes on `profile`; the handlers are owned by the profile. Idempotent. The web
// addresses that the user asks to open in the system's browser, from our page about a topic's
// link to the web, go to `openOutside` (nowhere without one).
void InstallHandler(QWebEngineProfile* profile, std::function<void(const QUrl&)> openOutside = {});

} // namespace kelmora::chm
