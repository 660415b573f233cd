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
    if (finished_ || piece.isEmpty()) {
        return;
    }
    pending_ += piece;
    emit readyRead();
}

void StreamedBody::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    emit readyRead();
    emit readChannelFinished();
}

qint64 StreamedBody::bytesAvailable() const {
    return pending_.size() + QIODevice::bytesAvailable();
}

bool StreamedBody::atEnd() const {
    return finished_ && bytesAvailable() == 0;
}

qint64 StreamedBody::readData(char* data, qint64 maxSize) {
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
