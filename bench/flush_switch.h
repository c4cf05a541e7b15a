#pragma once

// This program's fsync and fdatasync, in place of the C library's for the
// whole program (Qt's included): they flush to disk only while
// flushing is on, and count their calls either way.
namespace flushswitch {

void setFlushing(bool on);
int calls();

}  // namespace flushswitch
