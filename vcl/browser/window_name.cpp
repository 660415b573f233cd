#include "vcl/browser/window_name.h"

#include "vcl/browser/page_script.h"

#include <QObject>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <memory>

namespace vcl {

namespace {

const QString& ScriptName() {
    static const QString name = QStringLiteral("kelmora-forget-window-name");
    return name;
}

const QString& Source() {
    static const QString source =
        CompiledPageScript(QStringLiteral(":/vcl/browser/window_name.js"));
    return source;
}

void Remove(QWebEnginePage* page) {
    for (const QWebEngineScript& script : page->scripts().find(ScriptName()))
        page->scripts().remove(script);
}

} // namespace

void ForgetWindowName(QWebEnginePage* page) {
    const QUrl former = page->url().adjusted(QUrl::RemoveFragment);
    // A former call's script goes, and with it the watch that would remove the new one.
    delete page->findChild<QObject*>(ScriptName(), Qt::FindDirectChildrenOnly);
    Remove(page);
    QWebEngineScript script;
    script.setName(ScriptName());
    script.setSourceCode(Source());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    // The script stays until the load that starts next has brought its document: until a
    // load that started after this call succeeds (one that was redirected too). A load that
    // was cut short leaves it for the one that cut it short, and the former page, finishing
    // late, does not take it away.
    auto* watch = new QObject(page);
    watch->setObjectName(ScriptName());
    auto started = std::make_shared<bool>(false);
    QObject::connect(page, &QWebEnginePage::loadingChanged, watch,
                     [page, watch, former, started](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             *started = true;
                         if (!*started ||
                             info.status() != QWebEngineLoadingInfo::LoadSucceededStatus ||
                             info.url().adjusted(QUrl::RemoveFragment) == former)
                             return;
                         QObject::disconnect(page, nullptr, watch, nullptr);
                         watch->deleteLater();
                         Remove(page);
                     });
}

} // namespace vcl
