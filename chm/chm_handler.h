#pragma once

#include <QThreadPool>
#include <QUrl>

#include <QWebEngineUrlSchemeHandler>
#include <chrono>
#include <deque>
#include <functional>
#include <utility>

namespace kelmora::chm {

// Answers the engine's requests for help-scheme addresses with the objects stored in the help
// file they name; web pages get a content policy that keeps their scripts from reading other
// files, and the links help files write in their own forms resolved (help_links.h). An address
// naming just the file opens the viewer: the side panel beside the default topic (help_viewer.h).
// A page that cannot be shown (a broken file, a missing topic, a request the help-file reader
// fails on) gets our own page saying which and why; other objects fail the request. A topic's
// link to the web leads to our page about it, whose button has the address opened outside. Requests
// are answered off the program's main thread, so a slow or stuck reader holds up no window. The
// objects handed to the engine stay within two budgets, those held at once and those handed over in
// the last few seconds, so a small file expanding to huge topics that a page frames many times over
// cannot make the program's or its renderers' memory grow without bound.
class HelpSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    // Bytes of help objects the engine may hold at once.
    static constexpr quint64 kReplyBudget = 64ull * 1024 * 1024;
    // Bytes of help objects handed to the engine within any kWindow: a renderer keeps what it
    // was given long after the engine has released it. A help page with its images and
    // stylesheets is a small part of it.
    static constexpr quint64 kWindowBudget = 32ull * 1024 * 1024;
    static constexpr std::chrono::milliseconds kWindow{10000};

    // `webLinkPage` gives the address of our page about a topic's link to a web address
    // (web_link.h), where the request for that link leads; without it, the request fails.
    explicit HelpSchemeHandler(std::function<QUrl(const QUrl&)> webLinkPage = {},
                               QObject* parent = nullptr);
    ~HelpSchemeHandler() override;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // Bytes of help objects handed to the engine and not yet released.
    quint64 BytesHeld() const { return held_; }

    // What a request comes to (chm_handler.cpp).
    struct Outcome;

private:
    // Answers a search's panel in pieces as the help file's topics are read (help_viewer.h).
    void StreamSearch(QWebEngineUrlRequestJob* job, const QUrl& url);
    // Answers the request on the main thread.
    void Answer(QWebEngineUrlRequestJob* job, const Outcome& outcome);
    // Takes `size` bytes from both budgets; false when either would be exceeded.
    bool Take(quint64 size);

    std::function<QUrl(const QUrl&)> webLinkPage_;
    QThreadPool workers_;
    quint64 held_ = 0;
    std::deque<std::pair<std::chrono::steady_clock::time_point, quint64>> recent_;
    quint64 recentBytes_ = 0;
};

} // namespace kelmora::chm
