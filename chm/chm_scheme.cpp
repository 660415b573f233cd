#include "chm/chm_scheme.h"

#include "chm/chm_handler.h"
#include "chm/chm_url.h"
#include "chm/help_reader.h"
#include "chm/web_link.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace kelmora::chm {

void RegisterScheme() {
    RegisterWebLinkScheme();
    const QByteArray name = SchemeName().toLatin1();
    if (!QWebEngineUrlScheme::schemeByName(name).name().isEmpty()) {
        return;
    }
    QWebEngineUrlScheme scheme(name);
    // Addresses are paths with no host, like file: ones, so relative references resolve.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Help topics are local documents, with the reach of a local file page: web pages may not
    // load them (not even from a sandboxed frame), and they reach remote addresses only as far as
    // the page's settings let local content. LocalAccessAllowed lets a topic load its own
    // stylesheets, images and linked topics even where local pages get opaque origins (when the
    // page may not read local files). Local documents may read local files through scripts, so
    // topics are served with a content policy against that (see WithContentPolicy). Without
    // CorsEnabled, help objects cannot be fetched from any other origin.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void InstallHandler(QWebEngineProfile* profile, std::function<void(const QUrl&)> openOutside) {
    const QByteArray name = SchemeName().toLatin1();
    if (profile == nullptr || profile->urlSchemeHandler(name) != nullptr) {
        return;
    }
    // The reader is made here, on the main thread, before any request could ask for it from
    // the handler's worker.
    HelpReader::Instance();
    auto* webLinks = new WebLinkHandler(std::move(openOutside), profile);
    profile->installUrlSchemeHandler(WebLinkSchemeName().toLatin1(), webLinks);
    profile->installUrlSchemeHandler(
        name, new HelpSchemeHandler([webLinks](const QUrl& web) { return webLinks->Offer(web); },
                                    profile));
}

} // namespace kelmora::chm
