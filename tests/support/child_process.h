#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>

// Child processes that tests end with a signal.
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

}  // namespace childprocess
