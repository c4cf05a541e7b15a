#pragma once

// The heap of this program, counted: the program replaces malloc and its kin
// with glibc's own allocator plus a count of the usable size of every block.
namespace heapcount {

// Bytes in blocks allocated and not yet freed.
long long inUse();

// The most bytes in use at any moment since the last startPeak().
long long peak();
void startPeak();

}  // namespace heapcount
