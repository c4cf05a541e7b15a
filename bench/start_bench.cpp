// The start of the program against the floor: each run starts the program
// afresh and takes the time from just before it starts to its first paint,
// and its peak memory as the system accounts it when the process has ended.
#include "figures.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

extern char** environ;

namespace {

constexpr int runs = 20;
constexpr double timeGoal = 1.15;
constexpr double memoryGoal = 1.15;

struct Start {
    double secondsToPaint = 0;
    double peakResidentBytes = 0;
};

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// What the program writes until it closes its output, or nothing when that
// takes longer than a start ever should.
std::optional<std::string> readAll(int fd) {
    constexpr int patienceMilliseconds = 30 * 1000;
    std::string text;
    char chunk[256];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, patienceMilliseconds);
        if (polled == 0) {
            return std::nullopt;
        }
        const ssize_t got = polled < 0 ? -1 : read(fd, chunk, sizeof chunk);
        if (got == 0) {
            return text;
        }
        if (got > 0) {
            text.append(chunk, static_cast<size_t>(got));
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

// Starts program with its standard output on a pipe, and waits for it to end.
// Nothing when it could not start, hung, failed, or reported no paint.
std::optional<Start> startToFirstPaint(const char* program) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // Its notes (no runtime folder, no raise() offscreen) would drown the
    // figures; started alone, it shows them.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    pid_t child = 0;
    const long long started = monotonicNanoseconds();
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    const std::optional<std::string> output = readAll(pipeEnds[0]);
    close(pipeEnds[0]);
    if (!output) {
        kill(child, SIGKILL);  // it hangs; the wait below ends it
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !output || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || output->empty()) {
        return std::nullopt;
    }
    const long long painted = std::strtoll(output->c_str(), nullptr, 10);
    // ru_maxrss is in kibibytes.
    return Start{static_cast<double>(painted - started) / 1e9,
                 static_cast<double>(usage.ru_maxrss) * 1024.0};
}

// The seconds from start to first paint; the peak memory goes to memory.
double timedStart(const char* program, double* memory, bool* started) {
    const std::optional<Start> start = startToFirstPaint(program);
    *started = *started && start;
    *memory = start ? start->peakResidentBytes : 0;
    return start ? start->secondsToPaint : 0;
}

// Each round starts the program and the floor, one after the other.
void startBenchmark(benchmark::State& state) {
    bench::RoundTimer timer;
    double programMemory = 0;
    double floorMemory = 0;
    bool started = true;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"tstwriter",
             [&] { return timedStart(TSTWRITER_FORM_PROGRAM, &programMemory, &started); }},
            {"floor", [&] { return timedStart(TSTWRITER_FLOOR_PROGRAM, &floorMemory, &started); }},
        }));
        if (!started) {
            state.SkipWithError(
                "a program did not reach its first paint; start it alone to see why");
            break;
        }
    }
    timer.setCounters(state);
    state.counters["tstwriter_rss"] = programMemory;
    state.counters["floor_rss"] = floorMemory;
}

}  // namespace

int main(int argc, char** argv) {
    bench::initialize(argc, argv);
    benchmark::RegisterBenchmark("Start", startBenchmark)
        ->Iterations(1)
        ->Repetitions(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    bench::SampleCollector collector;
    if (!bench::runBenchmarks(collector)) {
        return 2;
    }

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    bench::FigureTable table(std::string("Start to the first paint of Form1, platform ") +
                             (platform ? platform : "default") + ", median of " +
                             std::to_string(runs) + " runs each");
    bench::addRatioFigure(table, collector, "Start", "tstwriter", "floor", "time against the floor",
                          timeGoal);
    const bench::Spread memoryRatio = collector.ratio("Start", "tstwriter_rss", "floor_rss");
    const bench::Spread programMemory = collector.counter("Start", "tstwriter_rss");
    const bench::Spread floorMemory = collector.counter("Start", "floor_rss");
    table.add("peak resident memory against the floor",
              bench::ratioText(memoryRatio) + " (" + bench::mebibytesText(programMemory.median) +
                  " vs " + bench::mebibytesText(floorMemory.median) + ")",
              "<= " + bench::ratioText(memoryGoal), memoryRatio.median <= memoryGoal);
    return table.print() == 0 ? 0 : 1;
}
