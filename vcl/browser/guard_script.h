// The guard's document script in a profile (page_guard.js), and the addresses whose pages
// the program found to make no frame as parsed (frame_verdict.h): the guard does not watch
// the parser of a document of such an address, which keeps every later change of the
// document as fast as without the guard.
//
// The list is part of the script's own text, so no page can read, add to or remove from it,
// and a parent or opener has nothing to plant for a child's document. It changes when a
// load starts (the request guard tells it), and the engine sends the new text to the
// renderers as the load goes on: a document made before its renderer has it runs the text
// before, which does not list the address, and is watched as before. The new text goes in
// before the old one goes out, so a document always runs at least one guard (one made in
// between runs both, each as it would alone). An address stays listed for a few seconds
// after its load started and is taken off when a later load finds its file making frames.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEngineScript>

#include <cstddef>
#include <map>

class QWebEngineProfile;

namespace vcl {

class TGuardScript : public QObject {
public:
    // Installs the guard in `profile`, which owns this.
    explicit TGuardScript(QWebEngineProfile* profile);

    // What a load of `page` found: whether its source makes no frame. May be called on any
    // thread.
    void Tell(const QUrl& page, bool makesNoFrames);

    // The addresses listed now, as the guard compares them (without query and fragment).
    QStringList Listed() const;

    // How long an address stays listed.
    static constexpr int kListedMs = 10000;
    // How many addresses are listed at most.
    static constexpr std::size_t kMostListed = 32;

private:
    void tellHere(const QString& address, bool makesNoFrames);
    void sweep();
    void install();

    QWebEngineProfile* profile_;
    QString source_;
    QWebEngineScript installed_;
    std::map<QString, qint64> listed_; // address, and when it goes (clock_'s time)
    QElapsedTimer clock_;
    QTimer sweep_;
};

} // namespace vcl
