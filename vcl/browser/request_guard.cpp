#include "vcl/browser/request_guard.h"

#include "chm/chm_url.h"
#include "vcl/browser/file_reach.h"
#include "vcl/browser/frame_verdict.h"
#include "vcl/browser/guard_script.h"
#include "vcl/browser/page_policy.h"

#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace vcl {

namespace {

// Whether a request that is not a whole-page load was made by a web document or one of its
// workers, as the engine names who made it: a local document's origin, the origin of none
// that a data: worker or a sandboxed frame has, or none at all are not. Frame loads and
// icons the engine itself starts (a frame's history, a page's icon) name no maker either.
bool MadeByTheWeb(const QWebEngineUrlRequestInfo& info) {
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
        return info.initiator().isEmpty() || IsRemoteUrl(info.initiator());
    default:
        return IsRemoteUrl(info.initiator());
    }
}

} // namespace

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
    // The guard learns, before the document exists, whether a local page's source can make a
    // frame as it is parsed.
    if (guardScript_ && info.requestUrl().isLocalFile() &&
        (wholePage || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame))
        guardScript_->Tell(info.requestUrl(), PageFileMakesNoFrames(info.requestUrl()));
    if (scope_ == TScope::AllButWholePages && wholePage)
        return;
    if (!IsRemoteUrl(info.requestUrl()))
        return;
    // A page's requests name the page as their first party; so does a whole-page load that a
    // page starts (a link, a refresh, a form), while the program's own loads name themselves.
    if (!IsRemoteUrl(info.firstPartyUrl())) {
        info.block(true);
        return;
    }
    // The first party is the page the window shows now, also for a worker of the page that
    // was there before: a worker outlives its page for a while, so a local page that sends
    // its window to the web would otherwise speak through it under the web page's name.
    // Requests are judged by their maker too.
    if (!wholePage && !MadeByTheWeb(info))
        info.block(true);
}

void GuardProfile(QWebEngineProfile* profile) {
    // An address of a scheme the engine does not serve would go to the system's opener.
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // The profile's document script, which guards every window a page can reach, loaded or
    // not, before the page can use it.
    auto* guardScript = new TGuardScript(profile);
    profile->setUrlRequestInterceptor(
        new TRequestGuard(TRequestGuard::TScope::AllButWholePages, profile, guardScript));
    // The engine gives every local document one origin, and every help topic another,
    // whatever its folder, so what one folder's page stored would be another folder's: local
    // documents and help topics keep nothing. The engine asks this filter before a document
    // opens localStorage, sessionStorage, IndexedDB, the cache storage or a lock (and the page
    // then gets the SecurityError a browser gives where storage is blocked), as before every
    // cookie access.
    profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest& r) {
        const auto local = [](const QUrl& url) {
            return url.isLocalFile() || url.scheme() == kelmora::chm::SchemeName();
        };
        return !local(r.firstPartyUrl) && !local(r.origin);
    });
}

} // namespace vcl
