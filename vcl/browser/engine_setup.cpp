#include "vcl/browser/qtwebengine.h"

#include "chm/chm_scheme.h"

#include <QByteArray>
#include <QDir>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdlib>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace vcl {

namespace {

bool runningAsRoot() {
#if defined(Q_OS_UNIX)
    return geteuid() == 0;
#else
    return false;
#endif
}

bool hasGpu() {
#if defined(Q_OS_LINUX)
    return !QDir("/dev/dri").entryList({"renderD*"}, QDir::System).isEmpty();
#else
    return true;
#endif
}

void addChromiumFlag(QByteArray& flags, const QByteArray& flag) {
    if (flags.contains(flag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    flags += flag;
}

// The engine reports its graphics set-up and every switch it starts with on each start: a
// dozen lines on the terminal that say nothing to the user. Rules the user gives in
// QT_LOGGING_RULES or a configuration file are read after these and still win.
void quietEngineStart() {
    if (qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        return;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace

void PrepareEngine() {
    quietEngineStart();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (runningAsRoot())
        addChromiumFlag(flags, "--no-sandbox");
    if (!hasGpu())
        addChromiumFlag(flags, "--disable-gpu");
    // Saved pages must not open network sessions that no request check sees (WebTransport).
    // Nor may a page read what a page of another folder left in the window's history: the
    // navigation interface hands every page the addresses and kept states of the window's
    // former entries of its origin, and all local documents share one (NavigationApi).
    addChromiumFlag(flags, "--disable-blink-features=WebTransport,NavigationApi");
    // A shared worker belongs to no page, and its WebSocket handshakes reach no request check:
    // pages get no shared workers at all.
    addChromiumFlag(flags, "--disable-shared-workers");
    // WebRTC sends no UDP of its own, from any document: no STUN, no TURN over UDP, no host
    // candidates and so no mDNS announcements of them. It applies where no script of ours runs
    // (a frame whose document never loads), which the profile's script cannot reach.
    addChromiumFlag(flags, "--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
    // A page's script heap is capped: a renderer whose page keeps allocating objects ends
    // itself (the script engine's out-of-memory end) near the cap, well before the renderer's
    // memory budget, and the pane is given its next page in a fresh one. Saved pages need a
    // small part of it. Its young part stays small, so that what a renderer holds after a
    // page is what the page kept. Script flags the user gave are kept instead. The engine
    // splits its flags at spaces, the script engine its own at commas too.
    if (!flags.contains("--js-flags="))
        addChromiumFlag(
            flags, QByteArray("--js-flags=--max-old-space-size=") +
                       QByteArray::number(ScriptHeapMegabytes) +
                       ",--max-semi-space-size=" + QByteArray::number(ScriptYoungHeapMegabytes));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    kelmora::chm::RegisterScheme();
}

} // namespace vcl
