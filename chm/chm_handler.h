#pragma once

#include <QThreadPool>
#include <QWebEngineUrlSchemeHandler>

namespace kelmora::chm {

// Answers the engine's requests for help-scheme addresses with the objects stored in the help
// file they name; web pages get a content policy that keeps their scripts from reading other
// files, and the links help files write in their own forms resolved (help_links.h). An address
// naming just the file opens the viewer: the side panel beside the default topic (help_viewer.h).
// A page that cannot be shown (a broken file, a missing topic, a request the help-file reader
// fails on) gets our own page saying which and why; other objects fail the request. Requests are
// answered off the program's main thread, so a slow or stuck reader holds up no window. The objects
// handed to the engine and not yet released stay within a budget, so a page framing many huge
// topics cannot make the program's memory grow without bound.
class HelpSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    // Bytes of help objects the engine may hold at once.
    static constexpr quint64 kReplyBudget = 64ull * 1024 * 1024;

    explicit HelpSchemeHandler(QObject* parent = nullptr);
    ~HelpSchemeHandler() override;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // Bytes of help objects handed to the engine and not yet released.
    quint64 BytesHeld() const { return held_; }

private:
    QThreadPool workers_;
    quint64 held_ = 0;
};

} // namespace kelmora::chm
