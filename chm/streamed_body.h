#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMutex>

#include <atomic>
#include <memory>

namespace kelmora::chm {

// The body of a reply that the engine reads while it is still being written: pieces are added
// on the main thread as they are made, and Finish ends it with the last one, so that the engine
// finds the end together with the last bytes. The engine may read from a thread of its own: the
// pieces are kept under a lock. When the engine drops the request (the user stopped the page's
// loading) the body goes away with the request's job; the writer, on any thread, sees that
// through the flag.
class StreamedBody : public QIODevice {
public:
    explicit StreamedBody(QObject* parent);
    ~StreamedBody() override;

    void Append(const QByteArray& piece);
    void Finish(const QByteArray& last = {});
    // Set once the body is gone.
    std::shared_ptr<const std::atomic<bool>> Gone() const { return gone_; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    mutable QMutex lock_;
    QByteArray pending_;
    bool finished_ = false;
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kelmora::chm
