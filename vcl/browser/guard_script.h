// The guard's document script in a profile (page_guard.js), and the addresses whose pages
// the program found to make no frame as parsed (frame_verdict.h): the guard does not watch
// the parser of a document of such an address, which keeps every later change of the
// document as fast as without the guard.
//
// The guard's text never changes; the list is a small script of its own (frameless_list.js)
// that runs right after the guard in every document and hands the guard the list. A change
// of the list replaces only that script, so the engine neither sends the guard's text to
// every renderer again nor compiles it anew for the next document of each. The engine sends
// the new list to the renderers as the load goes on: a document made before its renderer has
// it runs the former list, which does not name the address, and is watched. An address stays
// listed for a few seconds after its load started and is taken off when a later load finds
// its file making frames. No page can read, add to or remove from the list: the guard's hook
// can only start the watch.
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
    void installList();

    QWebEngineProfile* profile_;
    QString listSource_;
    QWebEngineScript list_;
    std::map<QString, qint64> listed_; // address, and when it goes (clock_'s time)
    QElapsedTimer clock_;
    QTimer sweep_;
};

} // namespace vcl
