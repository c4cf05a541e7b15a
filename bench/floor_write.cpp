/*
 * Writes bytes with bare system calls, as a baseline for the program's own writes. safeWrite
 * builds on plainWrite, then renames and flushes the folder.
 */
#include "floor_write.h"

#include <QFile>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdio>

namespace floorwrite {
namespace {

// The real fsync, even where a benchmark turns the program's own off.
bool flushed(int fd) { return syscall(SYS_fsync, fd) == 0; }

}  // namespace

bool plainWrite(const QString& path, const QByteArray& bytes, bool flush) {
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        return false;
    }
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        // write() may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t written = write(fd, data, left);
        if (written <= 0) {
            close(fd);
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // The descriptor is closed even when the flush failed.
    const bool onDisk = !flush || flushed(fd);
    return close(fd) == 0 && onDisk;
}

bool safeWrite(const QString& folder, const QString& path, const QByteArray& bytes) {
    const QString temporary = path + QStringLiteral(".new");
    // In the target's folder, the rename is atomic. A leftover .new file makes this fail.
    if (!plainWrite(temporary, bytes, true) ||
        std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        return false;
    }
    // Makes the rename itself last; on failure here the new file is already in place.
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const bool onDisk = fd >= 0 && flushed(fd);
    return fd >= 0 && close(fd) == 0 && onDisk;
}

}  // namespace floorwrite
