#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <thread>

// Child processes that tests start, stop at a point, and end with a signal.
namespace childprocess {

// Waits up to limit (three seconds unless told) for the child to end and
// gives its status. A child that is still running then is killed, so that no
// test leaves one behind, and the result is false.
inline bool endsInTime(pid_t child, int* status,
                       std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    constexpr std::chrono::milliseconds step(50);
    for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += step) {
        if (::waitpid(child, status, WNOHANG) == child) {
            return true;
        }
        std::this_thread::sleep_for(step);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, status, 0);
    return false;
}

// In the child: tells the test that it has come to the point the test waits for.
inline void tellReady(int ready) {
    if (::write(ready, "x", 1) != 1) {
        std::_Exit(2);
    }
}

// Starts a child that runs body(ready), which calls tellReady(ready) once the
// child is where the test wants it and never returns. Gives the child's id
// once it is there, or -1 when no child started or it ended before.
template <class Body>
pid_t startUntilReady(Body body) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        body(ready[1]);
        std::_Exit(2);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool there = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (child > 0 && !there) {
        int status = 0;
        endsInTime(child, &status);
        return -1;
    }
    return there ? child : -1;
}

}  // namespace childprocess
