/*
 * Kills a page's renderer process, either directly or when a prompt's text exactly equals one
 * fixed request.
 */
#include "vcl/browser/renderer_end.h"

#include <QString>
#include <QWebEnginePage>

#include <csignal>

namespace vcl {

const QString& RendererEndRequest() {
    static const QString request = QStringLiteral("kelmora: end this renderer");
    return request;
}

void EndRenderer(QWebEnginePage* page) {
    // Without a renderer the pid is 0, which kill would take as the program's own process group.
    if (const qint64 pid = page->renderProcessPid(); pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

bool EndRendererIfAsked(QWebEnginePage* page, const QString& message) {
    if (message != RendererEndRequest())
        return false;
    EndRenderer(page);
    return true;
}

} // namespace vcl
