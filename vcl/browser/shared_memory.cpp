/*
 * Measures the room left in /dev/shm and, once it runs low, posts a single error box to the event
 * loop.
 */
#include "vcl/browser/shared_memory.h"

#include "vcl/dialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/statvfs.h>

namespace vcl {

kelmora::Seam<TSharedMemorySpace> SharedMemorySpace{
    [] { return std::make_unique<TSharedMemorySpace>(); }};

const char* const SharedMemoryFullMessage =
    "共有メモリ(/dev/shm)に空きがないため、ページを表示できません。"
    "/dev/shm の不要なファイルを削除するか、/dev/shm の容量を増やしてから、"
    "ページを選び直してください";

std::int64_t TSharedMemorySpace::AvailableBytes() const {
    struct statvfs fs {};
    if (statvfs("/dev/shm", &fs) != 0)
        return -1;
    // Blocks times block size: 2048 free blocks of 4096 bytes give 8388608, exactly
    // NearlyFullBytes, which Check still accepts.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

void TSharedMemorySpace::Check() {
    if (told_)
        return;
    const std::int64_t available = AvailableBytes();
    if (available < 0 || available >= NearlyFullBytes)
        return;
    // Set before the box is posted, so that a Check made while it waits posts no second one.
    told_ = true;
    // Not from inside the engine's call that asked: the box waits for the user.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { MessageDlg(SharedMemoryFullMessage, mtError, mbOK, 0); });
}

} // namespace vcl
