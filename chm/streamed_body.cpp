#include "chm/streamed_body.h"

#include <cstring>

namespace kelmora::chm {

StreamedBody::StreamedBody(QObject* parent) : QIODevice(parent) {
    open(QIODevice::ReadOnly);
}

StreamedBody::~StreamedBody() {
    gone_->store(true);
}

void StreamedBody::Append(const QByteArray& piece) {
    {
        const QMutexLocker locked(&lock_);
        if (finished_ || piece.isEmpty()) {
            return;
        }
        pending_ += piece;
    }
    emit readyRead();
}

void StreamedBody::Finish(const QByteArray& last) {
    {
        const QMutexLocker locked(&lock_);
        if (finished_) {
            return;
        }
        pending_ += last;
        finished_ = true;
    }
    emit readyRead();
    emit readChannelFinished();
}

qint64 StreamedBody::bytesAvailable() const {
    const QMutexLocker locked(&lock_);
    return pending_.size() + QIODevice::bytesAvailable();
}

bool StreamedBody::atEnd() const {
    const QMutexLocker locked(&lock_);
    return finished_ && pending_.isEmpty() && QIODevice::bytesAvailable() == 0;
}

qint64 StreamedBody::readData(char* data, qint64 maxSize) {
    const QMutexLocker locked(&lock_);
    if (pending_.isEmpty()) {
        return finished_ ? -1 : 0;
    }
    const qint64 size = qMin(maxSize, qint64(pending_.size()));
    std::memcpy(data, pending_.constData(), size_t(size));
    pending_.remove(0, size);
    return size;
}

qint64 StreamedBody::writeData(const char*, qint64) {
    return -1;
}

} // namespace kelmora::chm
