// Our page about a help topic's link to the web, with its button that has the address opened
// in the system's browser. It is served under a scheme of its own, one host per page: each
// page has an origin of its own that no topic shares, so no topic can read or script it, and
// its button's address holds a key that only the page shows. A topic can show our page, but
// not press its button nor hand it an address of its own making through it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <deque>
#include <functional>
#include <map>

namespace kelmora::chm {

// The scheme of our pages about links to the web.
QString WebLinkSchemeName();

// Registers that scheme with the engine; with RegisterScheme, before the QApplication.
void RegisterWebLinkScheme();

class WebLinkHandler : public QWebEngineUrlSchemeHandler {
public:
    // The pages kept at a time; the oldest one's button goes with the next.
    static constexpr std::size_t kKept = 64;

    // `openOutside` gets the web address of a page whose button the user pressed; it decides
    // whether to open it.
    explicit WebLinkHandler(std::function<void(const QUrl&)> openOutside, QObject* parent);

    // The address of a new page of ours about `web` (an http or https address).
    QUrl Offer(const QUrl& web);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    struct Offered {
        QUrl web;
        QByteArray key;
    };
    std::function<void(const QUrl&)> openOutside_;
    std::map<QString, Offered> offered_; // by host
    std::deque<QString> order_;
};

} // namespace kelmora::chm
