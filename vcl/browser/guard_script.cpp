#include "vcl/browser/guard_script.h"

#include "vcl/browser/page_script.h"
#include "vcl/browser/renderer_end.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

namespace vcl {

namespace {

// Where the guard's text takes the list: the script names it once, empty.
const QString& listMark() {
    static const QString mark = QStringLiteral("const framelessSources = [];");
    return mark;
}

} // namespace

TGuardScript::TGuardScript(QWebEngineProfile* profile)
    : QObject(profile), profile_(profile),
      source_(CompiledPageScript(QStringLiteral(":/vcl/browser/page_guard.js"))) {
    if (source_.count(listMark()) != 1)
        qFatal("the guard's script does not take the list of frameless pages");
    if (!source_.contains(QLatin1Char('\'') + RendererEndRequest() + QLatin1Char('\'')))
        qFatal("the guard's script does not ask for its renderer's end as the program knows");
    clock_.start();
    sweep_.setSingleShot(true);
    QObject::connect(&sweep_, &QTimer::timeout, this, &TGuardScript::sweep);
    install();
}

void TGuardScript::Tell(const QUrl& page, bool makesNoFrames) {
    // A local file is the same whatever the query, so pages that load one file under many
    // queries make one entry.
    const QString address =
        page.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    if (QThread::currentThread() == thread()) {
        tellHere(address, makesNoFrames);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, address, makesNoFrames] { tellHere(address, makesNoFrames); },
        Qt::QueuedConnection);
}

QStringList TGuardScript::Listed() const {
    QStringList addresses;
    for (const auto& [address, until] : listed_)
        addresses.append(address);
    return addresses;
}

void TGuardScript::tellHere(const QString& address, bool makesNoFrames) {
    const auto found = listed_.find(address);
    if (!makesNoFrames) {
        if (found == listed_.end())
            return;
        listed_.erase(found);
        install();
        return;
    }
    const qint64 until = clock_.elapsed() + kListedMs;
    if (found != listed_.end()) {
        found->second = until;
        return;
    }
    // The text goes to every renderer at each change: a page that loads many frameless files
    // at once gets the first ones listed, and the rest watched.
    if (listed_.size() >= kMostListed)
        return;
    listed_.emplace(address, until);
    install();
    if (!sweep_.isActive())
        sweep_.start(kListedMs);
}

void TGuardScript::sweep() {
    const qint64 now = clock_.elapsed();
    const auto before = listed_.size();
    std::erase_if(listed_, [now](const auto& entry) { return entry.second <= now; });
    if (listed_.size() != before)
        install();
    qint64 next = -1;
    for (const auto& [address, until] : listed_)
        if (next < 0 || until < next)
            next = until;
    if (next >= 0)
        sweep_.start(int(next - now));
}

void TGuardScript::install() {
    QJsonArray addresses;
    for (const auto& [address, until] : listed_)
        addresses.append(address);
    QString source = source_;
    source.replace(listMark(), QStringLiteral("const framelessSources = %1;")
                                   .arg(QString::fromUtf8(
                                       QJsonDocument(addresses).toJson(QJsonDocument::Compact))));
    QWebEngineScript script;
    script.setName(QStringLiteral("kelmora-guard"));
    // The profile's document script: it guards every window a page can reach, loaded or
    // not, before the page can use it.
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    QWebEngineScriptCollection* scripts = profile_->scripts();
    scripts->insert(script);
    if (!installed_.sourceCode().isEmpty())
        scripts->remove(installed_);
    installed_ = script;
}

} // namespace vcl
