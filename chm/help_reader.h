#pragma once

#include "chm/help_protocol.h"
#include "seam/seam.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <mutex>

#include <sys/types.h>

namespace kelmora::chm {

// The program's end of its help-file reader: the helper process kelmora-help-reader, found next
// to the program, started on the first request and again after it has died. Requests from any
// thread are answered one at a time. A request that the reader does not answer within the time
// limit, or that it dies on, fails alone: the reader is ended, and the next request starts a
// fresh one.
class HelpReader {
public:
    struct Answer {
        protocol::Result result = protocol::Result::BadRequest;
        bool failed = false; // the reader died or ran out of time on this request
        QByteArray data;
    };

    static constexpr std::chrono::milliseconds kDefaultTimeLimit{5000};

    // The program's reader (the Readers seam below).
    static HelpReader& Instance();

    explicit HelpReader(QString program, std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
    ~HelpReader();
    HelpReader(const HelpReader&) = delete;
    HelpReader& operator=(const HelpReader&) = delete;

    // Asks about the help file open on `fd` (read-only); `limit` bounds the reply's data.
    Answer Ask(int fd, protocol::Op op, const QByteArray& argument, quint64 limit);

    // Ends the reader process, if one runs; the next request starts another.
    void Stop();

    // How many reader processes this object has started, for tests of the restarts.
    int Starts() const;

    // The reader installed next to the program's executable.
    static QString InstalledProgram();

private:
    bool StartLocked();
    void StopLocked();
    bool ExchangeLocked(int fd, protocol::Op op, const QByteArray& argument, quint64 limit,
                        Answer* answer);

    const QString program_;
    const std::chrono::milliseconds timeLimit_;
    mutable std::mutex mutex_;
    pid_t pid_ = -1;
    int channel_ = -1;
    int starts_ = 0;
};

// The reader every help-file archive asks: the installed one unless a test put another in its
// place.
extern Seam<HelpReader> Readers;

} // namespace kelmora::chm
