// The start of the program against its two floors (a bare window; a window
// with one label and one line field in the default font). Each run starts a
// program afresh and takes the time from just before it starts to the end of
// its first whole paint, as the program itself marks it; under X also to the
// moment this process, an outside X client, sees the finished window: it
// reads the screen where the window goes until the picture stops changing.
// And the peak memory of each, as the system accounts it when it has ended.
#include "figures.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int runs = 20;
// Against the window that shows text, and against the bare window.
constexpr double labelFloorGoal = 1.05;
constexpr double bareFloorGoal = 1.40;
constexpr double memoryGoal = 1.15;
// A picture that has not changed for this long is finished.
constexpr long long settledNanoseconds = 150 * 1000 * 1000LL;
constexpr long long patienceNanoseconds = 30 * 1000 * 1000 * 1000LL;

struct Program {
    const char* name;
    const char* path;
};

const std::array<Program, 3> programs = {{
    {"tstwriter", TSTWRITER_FORM_PROGRAM},
    {"label floor", TSTWRITER_LABEL_FLOOR_PROGRAM},
    {"bare floor", TSTWRITER_BARE_FLOOR_PROGRAM},
}};

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The part of the screen where the windows go: the start page's place, with
// room for a frame.
class ScreenWatch {
public:
    static std::unique_ptr<ScreenWatch> open() {
        Display* display = XOpenDisplay(nullptr);
        return display ? std::unique_ptr<ScreenWatch>(new ScreenWatch(display)) : nullptr;
    }
    ~ScreenWatch() { XCloseDisplay(display_); }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    std::vector<char> picture() const {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), left, top, width, height,
                                  AllPlanes, ZPixmap);
        std::vector<char> bytes;
        if (image) {
            bytes.assign(image->data, image->data + image->bytes_per_line * image->height);
            XDestroyImage(image);
        }
        return bytes;
    }

private:
    static constexpr int left = 270;
    static constexpr int top = 170;
    static constexpr int width = 420;
    static constexpr int height = 160;

    explicit ScreenWatch(Display* display) : display_(display) {}
    Display* display_;
};

std::unique_ptr<ScreenWatch> screen;  // under X only
std::vector<char> emptyScreen;

struct Start {
    double secondsToPaint = 0;
    double secondsToSeen = 0;
    double peakResidentBytes = 0;
};

// A started program, its standard output on a pipe.
struct Child {
    pid_t pid = 0;
    int output = -1;
};

std::optional<Child> spawn(const char* program, bool stay) {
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
    char stayArgument[] = "--stay";
    char* arguments[] = {const_cast<char*>(program), stay ? stayArgument : nullptr, nullptr};
    Child child;
    const int spawned = posix_spawn(&child.pid, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    child.output = pipeEnds[0];
    return child;
}

// Reads what the program has written so far, waiting at most milliseconds;
// false once it has closed its output or on an error.
bool readSome(int fd, std::string& text, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) {
        return true;
    }
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
        text.append(chunk, static_cast<size_t>(got));
    }
    return got > 0 || (got < 0 && errno == EINTR);
}

// Waits until the screen shows a change that then holds for a while; the
// moment of the last change, or nothing.
std::optional<long long> seenFinished(long long started) {
    std::vector<char> last = screen->picture();
    long long changed = 0;
    for (long long now = monotonicNanoseconds(); now - started < patienceNanoseconds;
         now = monotonicNanoseconds()) {
        // A pause between looks, so that the watching leaves the X server
        // and the machine to the program watched.
        const timespec pause{0, 500 * 1000};
        nanosleep(&pause, nullptr);
        std::vector<char> picture = screen->picture();
        if (picture != last) {
            changed = now;
            last = std::move(picture);
        } else if (changed != 0 && last != emptyScreen && now - changed > settledNanoseconds) {
            return changed;
        }
    }
    return std::nullopt;
}

// The screen shows none of the last program's window.
bool screenEmptied() {
    const long long started = monotonicNanoseconds();
    while (screen->picture() != emptyScreen) {
        const timespec pause{0, 1000 * 1000};
        nanosleep(&pause, nullptr);
        if (monotonicNanoseconds() - started > patienceNanoseconds) {
            return false;
        }
    }
    return true;
}

// Starts the program and waits for its paint (and under X for its window to
// be seen finished) and its end. Nothing when it could not start, hung,
// failed, or reported no paint.
std::optional<Start> timedStart(const char* program) {
    if (screen && !screenEmptied()) {
        return std::nullopt;
    }
    const long long started = monotonicNanoseconds();
    const std::optional<Child> child = spawn(program, screen != nullptr);
    if (!child) {
        return std::nullopt;
    }
    std::optional<long long> seen;
    std::string output;
    bool open = true;
    if (screen) {
        seen = seenFinished(started);
        kill(child->pid, SIGTERM);  // it stays until then
    }
    while (open && monotonicNanoseconds() - started < patienceNanoseconds) {
        open = readSome(child->output, output, 100);
    }
    close(child->output);
    if (open) {
        kill(child->pid, SIGKILL);  // it hangs; the wait below ends it
    }
    int status = 0;
    rusage usage{};
    const bool waited = wait4(child->pid, &status, 0, &usage) == child->pid;
    const bool ended = screen ? WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM
                              : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!waited || open || !ended || output.empty() || (screen && !seen)) {
        return std::nullopt;
    }
    const long long painted = std::strtoll(output.c_str(), nullptr, 10);
    // ru_maxrss is in kibibytes.
    return Start{static_cast<double>(painted - started) / 1e9,
                 seen ? static_cast<double>(*seen - started) / 1e9 : 0,
                 static_cast<double>(usage.ru_maxrss) * 1024.0};
}

// Each repetition starts every program once, starting with the next one.
void startBenchmark(benchmark::State& state) {
    static size_t round = 0;
    for (auto _ : state) {
        double first = 0;
        for (size_t i = 0; i < programs.size(); ++i) {
            const Program& program = programs[(round + i) % programs.size()];
            const std::optional<Start> start = timedStart(program.path);
            if (!start) {
                state.SkipWithError(
                    "a program did not reach its first paint, or was not seen; "
                    "start it alone to see why");
                return;
            }
            const std::string name = program.name;
            state.counters[name + " paint"] = start->secondsToPaint;
            state.counters[name + " seen"] = start->secondsToSeen;
            state.counters[name + " rss"] = start->peakResidentBytes;
            first = i == 0 ? start->secondsToPaint : first;
        }
        state.SetIterationTime(first);
        ++round;
    }
}

void addTimeFigure(bench::FigureTable& table, const bench::SampleCollector& collector,
                   const std::string& moment, const std::string& floor, double goal) {
    bench::addRatioFigure(table, collector, "Start", "tstwriter " + moment, floor + " " + moment,
                          "start to " + moment + " against the " + floor, goal);
}

void addMemoryFigure(bench::FigureTable& table, const bench::SampleCollector& collector,
                     const std::string& floor, double goal) {
    const bench::Spread ratio = collector.ratio("Start", "tstwriter rss", floor + " rss");
    table.add("peak resident memory against the " + floor, bench::ratioText(ratio),
              bench::mebibytesText(collector.counter("Start", "tstwriter rss").median) +
                  " against " +
                  bench::mebibytesText(collector.counter("Start", floor + " rss").median),
              "<= " + bench::ratioText(goal), ratio.median <= goal);
}

}  // namespace

int main(int argc, char** argv) {
    bench::initialize(argc, argv);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool x = platform && std::strcmp(platform, "xcb") == 0;
    if (x) {
        screen = ScreenWatch::open();
        if (!screen) {
            std::fprintf(stderr, "no X display to watch\n");
            return 2;
        }
        emptyScreen = screen->picture();
    }
    benchmark::RegisterBenchmark("Start", startBenchmark)
        ->Iterations(1)
        ->Repetitions(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    bench::SampleCollector collector;
    if (!bench::runBenchmarks(collector)) {
        return 2;
    }

    bench::FigureTable table(std::string("The start of tstwriter, platform ") +
                             (platform ? platform : "default") + ", " + std::to_string(runs) +
                             " runs of each program (min/median/max)");
    std::vector<std::string> moments = {"paint"};
    if (x) {
        moments.push_back("seen");
    }
    for (const std::string& moment : moments) {
        addTimeFigure(table, collector, moment, "label floor", labelFloorGoal);
        addTimeFigure(table, collector, moment, "bare floor", bareFloorGoal);
    }
    addMemoryFigure(table, collector, "label floor", memoryGoal);
    addMemoryFigure(table, collector, "bare floor", bareFloorGoal);
    screen.reset();
    return table.print() == 0 ? 0 : 1;
}
