#include "vcl/browser/request_guard.h"

#include "vcl/browser/file_reach.h"
#include "vcl/browser/page_policy.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace vcl {

void TRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // Whatever asked for it, a pipe or a device is never handed to the engine's loader.
    if (IsSpecialLocalFile(info.requestUrl())) {
        info.block(true);
        return;
    }
    const bool wholePage = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // What a page loads for itself stays within its reach: its own folder, its own help files.
    if (!wholePage && !WithinReach(info.firstPartyUrl(), info.requestUrl())) {
        info.block(true);
        return;
    }
    if (scope_ == TScope::AllButWholePages && wholePage)
        return;
    // A page's requests name the page as their first party; so does a whole-page load that a
    // page starts (a link, a refresh, a form), while the program's own loads name themselves.
    if (IsRemoteUrl(info.requestUrl()) && !IsRemoteUrl(info.firstPartyUrl()))
        info.block(true);
}

namespace {

// Runs `source` in the page's own world at the creation of every document, frames included.
void AddDocumentScript(QWebEngineProfile* profile, const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile->scripts()->insert(script);
}

} // namespace

void GuardProfile(QWebEngineProfile* profile) {
    // An address of a scheme the engine does not serve would go to the system's opener.
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    profile->setUrlRequestInterceptor(
        new TRequestGuard(TRequestGuard::TScope::AllButWholePages, profile));
    AddDocumentScript(profile, QStringLiteral("kelmora-local-documents-without-own-sockets"),
                      QStringLiteral("if (location.protocol !== 'http:' && location.protocol !== "
                                     "'https:') for (const name of ['RTCPeerConnection', "
                                     "'webkitRTCPeerConnection', 'RTCDataChannel', "
                                     "'RTCIceTransport', 'WebTransport']) delete window[name];"));

    // A page that writes to its console without end would fill the program with messages
    // nobody reads, faster than they are handled: they are dropped in the page, before they
    // are sent.
    AddDocumentScript(
        profile, QStringLiteral("kelmora-console-dropped"),
        QStringLiteral("(() => { const none = () => {};"
                       " for (const name of Object.getOwnPropertyNames(console))"
                       "  if (typeof console[name] === 'function')"
                       "   try { Object.defineProperty(console, name, {value: none, writable: "
                       "false, configurable: false}); } catch (e) {} })();"));
}

} // namespace vcl
