#include "vcl/browser/browser_profile.h"

#include "chm/chm_scheme.h"
#include "vcl/application.h"
#include "vcl/browser/request_guard.h"
#include "vcl/browser/system_browser.h"
#include "vcl/browser/user_gesture.h"

#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWidget>

#include <vector>

namespace vcl {

namespace {

struct BrowserState {
    QWebEngineProfile* profile = nullptr;
    std::vector<QPointer<QWidget>> windows;
};

BrowserState& state() {
    static BrowserState s;
    return s;
}

// Destroys the browser windows, then the profile, before the Qt application goes away.
void shutDown() {
    BrowserState& s = state();
    for (auto& w : s.windows)
        delete w.data();
    s.windows.clear();
    delete s.profile;
    s.profile = nullptr;
}

} // namespace

QWebEngineProfile* BrowserProfile() {
    BrowserState& s = state();
    if (!s.profile) {
        s.profile = new QWebEngineProfile();
        GuardProfile(s.profile);
        // A help topic's link to the web is opened in the system's browser only from the
        // button of our page about it, right after the user's click or key.
        auto* gesture = new TUserGesture(s.profile);
        kelmora::chm::InstallHandler(s.profile, [gesture](const QUrl& web) {
            if (gesture->Recent())
                OpenInSystemBrowser(web);
        });
        s.profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s.profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        // The programs write no files: downloads are refused.
        QObject::connect(s.profile, &QWebEngineProfile::downloadRequested, s.profile,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        if (Application)
            Application->AddShutdownHook(shutDown);
    }
    return s.profile;
}

void KeepBrowserWindow(QWidget* window) {
    std::erase_if(state().windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
    state().windows.emplace_back(window);
}

} // namespace vcl
