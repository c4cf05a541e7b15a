// A teacher's command as a whole process, from its start to its end: tstconv
// converting a file of 40 questions against a process that does only what
// any conversion must (the Qt application a layout needs, reading the input,
// laying out every paragraph, the crash-safe write of the output's bytes);
// and the help, the version and a check of that file against the least Qt
// Core program.
#include "conversion_run.h"
#include "floor_write.h"
#include "setup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int questionCount = 40;
constexpr int repetitions = 5;
constexpr int roundsPerRepetition = 10;
constexpr double convertGoal = 1.2;
constexpr double coreGoal = 1.3;

// A command and its floor, each a program and its arguments; the output that
// each run makes is removed before the next.
struct Case {
    std::string name;
    std::vector<std::string> command;
    std::vector<std::string> floor;
    QString output;
    double goal;
};

std::unique_ptr<QTemporaryDir> folder;
std::vector<Case> cases;

// Seconds from the start of the program to its end, or a negative number
// when it did not end well.
double timedRun(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    int status = 0;
    const bool ended = spawned && waitpid(child, &status, 0) == child;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void processBenchmark(benchmark::State& state, const Case* c) {
    bench::RoundTimer timer;
    bool failed = false;
    auto part = [&](const std::vector<std::string>& arguments) {
        return [&failed, &arguments, c] {
            QFile::remove(c->output);
            const double seconds = timedRun(arguments);
            failed = failed || seconds < 0;
            return seconds;
        };
    };
    for (auto _ : state) {
        double seconds = 0;
        for (int r = 0; r < roundsPerRepetition; ++r) {
            seconds += timer.round({{"command", part(c->command)}, {"floor", part(c->floor)}});
        }
        state.SetIterationTime(seconds / roundsPerRepetition);
        if (failed) {
            state.SkipWithError("a run did not end well");
            break;
        }
    }
    timer.setCounters(state);
}

std::string pathOf(const QString& name) { return folder->filePath(name).toStdString(); }

// The files of the conversion cases: the input in both formats, the
// paragraphs and each output's bytes for the floor; false on failure.
bool makeFiles() {
    const std::vector<QString> texts = bench::runTexts(questionCount);
    QString paragraphs;
    for (const QString& text : texts) {
        paragraphs += text + u'\n';
    }
    paragraphs.chop(1);
    QFile list(folder->filePath(QStringLiteral("paragraphs.txt")));
    if (!bench::writeRunFile(folder->filePath(QStringLiteral("quiz.tst")), texts) ||
        !list.open(QIODevice::WriteOnly) || list.write(paragraphs.toUtf8()) < 0) {
        return false;
    }
    list.close();
    const std::string tstconv = TSTCONV_PROGRAM;
    return timedRun({tstconv, "convert", pathOf(QStringLiteral("quiz.tst")),
                     pathOf(QStringLiteral("quiz.gift"))}) >= 0 &&
           timedRun({tstconv, "convert", "--scale", "2", pathOf(QStringLiteral("quiz.gift")),
                     pathOf(QStringLiteral("back.tst"))}) >= 0 &&
           QFile::rename(folder->filePath(QStringLiteral("back.tst")),
                         folder->filePath(QStringLiteral("quiz.tst.bytes")));
}

void addCases() {
    const std::string tstconv = TSTCONV_PROGRAM;
    const std::string convertFloor = TSTWRITER_CONVERT_FLOOR_PROGRAM;
    const std::string coreFloor = TSTWRITER_CORE_FLOOR_PROGRAM;
    const std::string paragraphs = pathOf(QStringLiteral("paragraphs.txt"));
    const QString out = folder->filePath(QStringLiteral("out"));
    cases = {
        {"GIFT to .tst, 40 questions",
         {tstconv, "convert", "--scale", "2", pathOf(QStringLiteral("quiz.gift")),
          out.toStdString() + ".tst"},
         {convertFloor, pathOf(QStringLiteral("quiz.gift")), paragraphs,
          pathOf(QStringLiteral("quiz.tst.bytes")), out.toStdString() + ".tst"},
         out + QStringLiteral(".tst"),
         convertGoal},
        {".tst to GIFT, 40 questions",
         {tstconv, "convert", pathOf(QStringLiteral("quiz.tst")), out.toStdString() + ".gift"},
         {convertFloor, pathOf(QStringLiteral("quiz.tst")), paragraphs,
          pathOf(QStringLiteral("quiz.gift")), out.toStdString() + ".gift"},
         out + QStringLiteral(".gift"),
         convertGoal},
        {"--version", {tstconv, "--version"}, {coreFloor}, out, coreGoal},
        {"--help", {tstconv, "--help"}, {coreFloor}, out, coreGoal},
        {"check of 40 questions",
         {tstconv, "check", pathOf(QStringLiteral("quiz.tst"))},
         {coreFloor},
         out,
         coreGoal},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/process-XXXXXX"));
    if (!makeFiles()) {
        std::fprintf(stderr, "the files of the runs cannot be made\n");
        return 2;
    }
    addCases();
    for (const Case& c : cases) {
        bench::addRounds(
            "Process/" + c.name, [&c](benchmark::State& state) { processBenchmark(state, &c); },
            repetitions);
    }
    const int result = bench::runAndReport(
        "a teacher's command as a process of its own, median of " + std::to_string(repetitions) +
            " repetitions of " + std::to_string(roundsPerRepetition) + " runs",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (const Case& c : cases) {
                if (collector.ran("Process/" + c.name)) {
                    bench::addRatioFigure(table, collector, "Process/" + c.name, "command", "floor",
                                          c.name, c.goal);
                }
            }
        });
    folder.reset();
    return result;
}
