/*
 * Hands an address to whatever object the seam holds, but only after its scheme and host have
 * passed the check.
 */
#include "vcl/browser/system_browser.h"

#include <QDesktopServices>

namespace vcl {

kelmora::Seam<TSystemBrowser> SystemBrowser{
    []() -> std::unique_ptr<TSystemBrowser> { return std::make_unique<TDesktopBrowser>(); }};

void TDesktopBrowser::Open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

bool OpensInSystemBrowser(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool OpenInSystemBrowser(const QUrl& url) {
    if (!OpensInSystemBrowser(url))
        return false;
    SystemBrowser->Open(url);
    // True means handed on, not opened: Open returns nothing to tell a failure by.
    return true;
}

} // namespace vcl
