#include "vcl/browser/window_name.h"

#include "vcl/browser/page_script.h"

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

void ForgetWindowName(QWebEnginePage* page, const QUrl& url) {
    const QUrl target = url.adjusted(QUrl::RemoveFragment);
    Remove(page);
    QWebEngineScript script;
    script.setName(ScriptName());
    script.setSourceCode(Source());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    // The script has run once the page shows the address it was sent to, or once a load
    // succeeded (one that was redirected); later documents keep the name they find. A load
    // that this one cut short ends without success and leaves it.
    auto done = std::make_shared<QMetaObject::Connection>();
    auto landed = std::make_shared<QMetaObject::Connection>();
    auto remove = [page, target, done, landed] {
        QObject::disconnect(*done);
        QObject::disconnect(*landed);
        Remove(page);
    };
    *landed = QObject::connect(page, &QWebEnginePage::urlChanged, page,
                               [target, remove](const QUrl& url) {
                                   if (url.adjusted(QUrl::RemoveFragment) == target)
                                       remove();
                               });
    *done = QObject::connect(page, &QWebEnginePage::loadFinished, page, [remove](bool ok) {
        if (ok)
            remove();
    });
}

} // namespace vcl
