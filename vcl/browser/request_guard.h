// Keeps saved pages from talking to servers (page_policy.h). A page read from the disk may load
// what lies beside it, but nothing it holds may reach a remote address: no image, script, frame,
// form, fetch, beacon or socket, so that looking at a folder of saved pages sends nothing
// anywhere.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace vcl {

class TGuardScript;

// Blocks every request for a local pipe, device or socket, and requests to remote addresses
// made for a page that is not itself remote (a local file, a help topic, a blank page). A load of a
// remote address that the program or the user asked for is its own first party and passes, and so
// do a remote page's own requests: those its documents and workers make, not those of a worker
// that a local page left behind, nor of a document or worker of no origin of its own.
class TRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    // The whole-page loads of a browser window are left to the engine, which lets a link the
    // user clicks open as in a browser; a pane's guard blocks them too.
    enum class TScope { AllRequests, AllButWholePages };

    // A guard given the profile's guard script tells it what each local page it lets load
    // can make (guard_script.h).
    TRequestGuard(TScope scope, QObject* parent, TGuardScript* guardScript = nullptr)
        : QWebEngineUrlRequestInterceptor(parent), scope_(scope), guardScript_(guardScript) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    TScope scope_;
    TGuardScript* guardScript_;
};

// Guards every page of the profile: addresses of schemes the engine does not serve are never
// handed to the system's opener, requests pass the guard above (whole-page loads left to
// the engine), local documents go without peer connections, which open sockets of their own
// that no request check sees, and without plugin content (an <object> or <embed> gets no
// frame), and console functions do nothing; the last three hold in every window a page can
// reach, loaded or not.
void GuardProfile(QWebEngineProfile* profile);

} // namespace vcl
