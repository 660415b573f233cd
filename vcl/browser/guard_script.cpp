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

// Where the list script's text takes the list: the script names it once, empty.
const QString& listMark() {
    static const QString mark = QStringLiteral("const addresses = [];");
    return mark;
}

QWebEngineScript DocumentScript(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace

TGuardScript::TGuardScript(QWebEngineProfile* profile)
    : QObject(profile), profile_(profile),
      listSource_(CompiledPageScript(QStringLiteral(":/vcl/browser/frameless_list.js"))) {
    if (listSource_.count(listMark()) != 1)
        qFatal("the list script does not take the list of frameless pages");
    clock_.start();
    sweep_.setSingleShot(true);
    QObject::connect(&sweep_, &QTimer::timeout, this, &TGuardScript::sweep);
    // The profile's document script: it guards every window a page can reach, loaded or
    // not, before the page can use it. It goes in first and stays, so every list runs after it.
    const QString guard = CompiledPageScript(QStringLiteral(":/vcl/browser/page_guard.js"));
    if (!guard.contains(QLatin1Char('\'') + RendererEndRequest() + QLatin1Char('\'')))
        qFatal("the guard's script does not ask for its renderer's end as the program knows");
    profile_->scripts()->insert(DocumentScript(QStringLiteral("kelmora-guard"), guard));
    installList();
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
        installList();
        return;
    }
    const qint64 until = clock_.elapsed() + kListedMs;
    if (found != listed_.end()) {
        found->second = until;
        return;
    }
    // The list goes to every renderer at each change and every document looks through it: a
    // page that loads many frameless files at once gets the first ones listed, and the rest
    // watched.
    if (listed_.size() >= kMostListed)
        return;
    listed_.emplace(address, until);
    installList();
    if (!sweep_.isActive())
        sweep_.start(kListedMs);
}

void TGuardScript::sweep() {
    const qint64 now = clock_.elapsed();
    const auto before = listed_.size();
    std::erase_if(listed_, [now](const auto& entry) { return entry.second <= now; });
    if (listed_.size() != before)
        installList();
    qint64 next = -1;
    for (const auto& [address, until] : listed_)
        if (next < 0 || until < next)
            next = until;
    if (next >= 0)
        sweep_.start(int(next - now));
}

void TGuardScript::installList() {
    QJsonArray addresses;
    for (const auto& [address, until] : listed_)
        addresses.append(address);
    const QString source =
        QString(listSource_)
            .replace(listMark(), QStringLiteral("const addresses = %1;")
                                     .arg(QString::fromUtf8(
                                         QJsonDocument(addresses).toJson(QJsonDocument::Compact))));
    // The new list goes in before the old one goes out, so every document runs one; a
    // document made in between runs both, and is watched unless both name it.
    QWebEngineScriptCollection* scripts = profile_->scripts();
    const QWebEngineScript former = list_;
    list_ = DocumentScript(QStringLiteral("kelmora-frameless"), source);
    scripts->insert(list_);
    if (!former.sourceCode().isEmpty())
        scripts->remove(former);
}

} // namespace vcl
