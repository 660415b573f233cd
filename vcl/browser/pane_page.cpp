#include "vcl/browser/pane_page.h"

#include "vcl/browser/page_policy.h"
#include "vcl/browser/renderer_end.h"
#include "vcl/browser/request_guard.h"
#include "vcl/browser/window_name.h"

#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

namespace vcl {

namespace {

void refuseWhatAsksTheUser(TPanePage* page) {
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                         page->setFeaturePermission(origin, feature,
                                                    QWebEnginePage::PermissionDeniedByUser);
                     });
    QObject::connect(page, &QWebEnginePage::fullScreenRequested, page,
                     [](QWebEngineFullScreenRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::quotaRequested, page,
                     [](QWebEngineQuotaRequest request) { request.reject(); });
    // A print request is left unanswered: nothing is printed and no dialog is shown.
}

} // namespace

TPanePage::TPanePage(QWebEngineProfile* profile, QObject* parent, std::function<void()> flooding)
    : QWebEnginePage(profile, parent), flooding_(std::move(flooding)) {
    setAudioMuted(true);
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    setUrlRequestInterceptor(new TRequestGuard(TRequestGuard::TScope::AllRequests, this));
    refuseWhatAsksTheUser(this);
}

void TPanePage::Open(const QUrl& url) {
    if (reach_.Leaves(url))
        ForgetWindowName(this);
    load(url);
}

void TPanePage::javaScriptAlert(const QUrl&, const QString&) {}

bool TPanePage::javaScriptConfirm(const QUrl&, const QString& msg) {
    // Leaving a page is always allowed, so that the pane shows what it is sent next.
    return msg == LeavePageQuestion();
}

bool TPanePage::javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString*) {
    EndRendererIfAsked(this, msg);
    return false;
}

void TPanePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                         const QString&) {
    // The page is replaced there, outside this call.
    if (console_.Count())
        QTimer::singleShot(0, parent(), flooding_);
}

QStringList TPanePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

bool TPanePage::acceptNavigationRequest(const QUrl& target, NavigationType type, bool) {
    // No address a page holds may start another program.
    if (!IsNavigableFromPage(target))
        return false;
    // The program's own loads go where they are sent, and so do the server's redirects of
    // them (a redirect belongs to the load that was asked for); a page that is not itself
    // remote may not take the pane, or a frame of it, to a remote address, nor to a local
    // document outside the reach of the page the pane was given.
    if (!reach_.Admits(target, type == NavigationTypeTyped))
        return false;
    if (type == NavigationTypeTyped)
        return true;
    const QUrl from = type == NavigationTypeRedirect ? requestedUrl() : url();
    return !IsRemoteUrl(target) || IsRemoteUrl(from);
}

} // namespace vcl
