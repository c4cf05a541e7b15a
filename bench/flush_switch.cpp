/*
 * Forwards both calls by raw system call, since the C library's names lead back here; while
 * flushing is off they report success and leave the disk alone.
 */
#include "flush_switch.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>

namespace {
std::atomic<bool> flushing{true};
std::atomic<int> flushCalls{0};

int flushed(long call, int fd) {
    ++flushCalls;
    return flushing ? static_cast<int>(syscall(call, fd)) : 0;
}
}  // namespace

namespace flushswitch {
void setFlushing(bool on) { flushing = on; }
int calls() { return flushCalls; }
}  // namespace flushswitch

extern "C" {
int fsync(int fd) { return flushed(SYS_fsync, fd); }
int fdatasync(int fd) { return flushed(SYS_fdatasync, fd); }
}
