// The system's browser, which a browser window hands its page's address to on the user's
// explicit request only (a toolbar button; no key, no page can ask for it). Only http and
// https addresses are handed on, so that nothing else reaches another program. Tests replace
// it with a recorder.
#pragma once

#include "seam/seam.h"

#include <QUrl>

namespace vcl {

class TSystemBrowser {
public:
    virtual ~TSystemBrowser() = default;
    // Opens an address that OpensInSystemBrowser accepts.
    virtual void Open(const QUrl& url) = 0;
};

// Opens addresses through the desktop's handler of web addresses.
class TDesktopBrowser : public TSystemBrowser {
public:
    void Open(const QUrl& url) override;
};

extern kelmora::Seam<TSystemBrowser> SystemBrowser;

// Whether an address may be handed to the system's browser: http and https with a host.
bool OpensInSystemBrowser(const QUrl& url);

// Hands the address on when it may be; returns whether it was.
bool OpenInSystemBrowser(const QUrl& url);

} // namespace vcl
