// A teacher's command as a whole process, from its start to its end: tstconv
// converting a file of 40 questions against a process that does only what
// any conversion must (the Qt application a layout needs, reading the input,
// laying out every paragraph, the crash-safe write of the output's bytes);
// and the help, the version and a check of that file against the least Qt
// Core program. And check's peak memory on files of 256 MiB, and a QTI
// package's against the package.
#include "conversion_run.h"
#include "floor_write.h"
#include "setup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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
// A start of a few milliseconds swings with what else the machine runs: more
// rounds of it, which take no longer than a conversion's.
constexpr int startRoundsPerRepetition = 40;
constexpr double convertGoal = 1.2;
constexpr double coreGoal = 1.3;
// check's peak memory against the file it reads, for files far larger than
// the program itself.
constexpr double checkMemoryGoal = 2.0;
constexpr qint64 largeFileBytes = 256LL << 20;
// A QTI package's peak memory against the package it writes, for files of
// the run's questions of some 9 and 26 MB.
constexpr double qtiMemoryGoal = 3.0;
constexpr int qtiQuestionCounts[] = {34000, 100000};

// A command and its floor, each a program and its arguments; the output that
// each run makes is removed before the next.
struct Case {
    std::string name;
    std::vector<std::string> command;
    std::vector<std::string> floor;
    QString output;
    double goal;
    int rounds = roundsPerRepetition;
};

std::unique_ptr<QTemporaryDir> folder;
std::vector<Case> cases;

// How a program ran: seconds from its start to its end (negative when it did
// not end well) and its peak resident memory.
struct Run {
    double seconds = -1;
    double peakResidentBytes = 0;
};

Run run(const std::vector<std::string>& arguments) {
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
    rusage usage{};
    const bool ended = spawned && wait4(child, &status, 0, &usage) == child;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return {seconds, static_cast<double>(usage.ru_maxrss) * 1024.0};  // ru_maxrss is in KiB
}

double timedRun(const std::vector<std::string>& arguments) { return run(arguments).seconds; }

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
        for (int r = 0; r < c->rounds; ++r) {
            seconds += timer.round({{"command", part(c->command)}, {"floor", part(c->floor)}});
        }
        state.SetIterationTime(seconds / c->rounds);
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
        {"--version", {tstconv, "--version"}, {coreFloor}, out, coreGoal, startRoundsPerRepetition},
        {"--help", {tstconv, "--help"}, {coreFloor}, out, coreGoal, startRoundsPerRepetition},
        {"check of 40 questions",
         {tstconv, "check", pathOf(QStringLiteral("quiz.tst"))},
         {coreFloor},
         out,
         coreGoal,
         startRoundsPerRepetition},
    };
}

// A file of at least largeFileBytes made of one record again and again.
bool writeRepeated(const QString& path, const QByteArray& record) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block;
    while (block.size() < (1 << 20)) {
        block += record;
    }
    for (qint64 written = 0; written < largeFileBytes; written += block.size()) {
        if (file.write(block) != block.size()) {
            return false;
        }
    }
    return true;
}

// check's peak resident memory, in a process of its own, against the bytes of
// the file it reads: the window's 40 questions again and again, and a record of
// the shortest lines a file can have.
void addCheckMemoryFigures(bench::FigureTable& table) {
    QFile quiz(folder->filePath(QStringLiteral("quiz.tst")));
    const QByteArray questions = quiz.open(QIODevice::ReadOnly) ? quiz.readAll() : QByteArray();
    const std::pair<const char*, QByteArray> files[] = {
        {"questions of the window", questions},
        {"the shortest lines", QByteArrayLiteral("q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n")},
    };
    const QString path = folder->filePath(QStringLiteral("large.tst"));
    for (const auto& [name, record] : files) {
        const bool made = !record.isEmpty() && writeRepeated(path, record);
        const double bytes = static_cast<double>(QFile(path).size());
        const Run check = made ? run({TSTCONV_PROGRAM, "check", path.toStdString()}) : Run{};
        const bool read = check.seconds >= 0;
        table.add(
            std::string("check's peak memory, ") + bench::mebibytesText(bytes) + " of " + name,
            read ? bench::ratioText(check.peakResidentBytes / bytes) : "failed",
            bench::mebibytesText(check.peakResidentBytes) + " against " +
                bench::mebibytesText(bytes),
            "<= " + bench::ratioText(checkMemoryGoal),
            read && check.peakResidentBytes <= checkMemoryGoal * bytes);
        QFile::remove(path);
    }
}

// The peak resident memory of a program run by time(1): a process started
// from this one counts this one's pages as its own until it runs its
// program, and this one holds the questions it made; time's own is small.
Run measuredRun(const std::vector<std::string>& arguments) {
    const QString peak = folder->filePath(QStringLiteral("peak.txt"));
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peak.toStdString()};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    Run measured = run(timed);
    QFile file(peak);
    bool read = false;
    const double kibibytes =
        file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toDouble(&read) : 0;
    measured.peakResidentBytes = read ? kibibytes * 1024.0 : 0;
    measured.seconds = read ? measured.seconds : -1;
    return measured;
}

// tstconv convert's peak resident memory, in a process of its own, writing a
// QTI package of the run's questions, against the package's bytes.
void addQtiMemoryFigures(bench::FigureTable& table) {
    const QString tst = folder->filePath(QStringLiteral("qti.tst"));
    const QString package = folder->filePath(QStringLiteral("qti.zip"));
    for (const int count : qtiQuestionCounts) {
        QFile::remove(package);
        const bool made = bench::writeRunFile(tst, bench::runTexts(count));
        const Run convert = made ? measuredRun({TSTCONV_PROGRAM, "convert", tst.toStdString(),
                                                package.toStdString()})
                                 : Run{};
        const double bytes = static_cast<double>(QFile(package).size());
        const bool written = convert.seconds >= 0 && bytes > 0;
        table.add("QTI package's peak memory, " + std::to_string(count) + " questions (" +
                      bench::mebibytesText(static_cast<double>(QFile(tst).size())) + " .tst)",
                  written ? bench::ratioText(convert.peakResidentBytes / bytes) : "failed",
                  bench::mebibytesText(convert.peakResidentBytes) + " against " +
                      bench::mebibytesText(bytes),
                  "<= " + bench::ratioText(qtiMemoryGoal),
                  written && convert.peakResidentBytes <= qtiMemoryGoal * bytes);
    }
    QFile::remove(tst);
    QFile::remove(package);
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
            " repetitions of " + std::to_string(roundsPerRepetition) + " runs (" +
            std::to_string(startRoundsPerRepetition) + " of a start)",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (const Case& c : cases) {
                if (collector.ran("Process/" + c.name)) {
                    bench::addRatioFigure(table, collector, "Process/" + c.name, "command", "floor",
                                          c.name, c.goal);
                }
            }
            addCheckMemoryFigures(table);
            addQtiMemoryFigures(table);
        });
    folder.reset();
    return result;
}
