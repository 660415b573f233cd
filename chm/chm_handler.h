#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace kelmora::chm {

// Answers the engine's requests for help-scheme addresses with the objects stored in the help
// file they name; web pages get a content policy that keeps their scripts from reading other
// files. An address naming just the file is redirected to its default topic, so that the
// topic's relative links resolve against the topic's own address. Broken files and missing
// objects fail the request, and the engine shows its error page.
class HelpSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    explicit HelpSchemeHandler(QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

} // namespace kelmora::chm
