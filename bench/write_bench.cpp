// The final write of a run of 10, 1,000 and 100,000 questions of 6 options:
// the window's output buffer holds the file's bytes, and
// questionfile::writeFileBytes writes them to a new file. Its floors, each
// writing the same bytes to a new file in the same folder, so that no round
// pays for freeing the last one's: write() and fsync(), and the least any
// crash-safe replace does, write(), fsync(), rename() and fsync() of the
// folder. Neither does any of the program's work (no conversion, no check of
// the target, no backup). And the heap that the write takes beyond the bytes
// it is given.
#include "floor_write.h"
#include "flush_switch.h"
#include "heap_count.h"
#include "setup.h"

#include "questionfile/codepage.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/recordlines.h"
#include "questionfile/writer.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr std::array<int, 3> runSizes = {10, 1000, 100 * 1000};
constexpr int optionCount = 6;
constexpr int repetitions = 15;
// Against write()+fsync, the write may take this much longer.
constexpr double plainGoal = 2.0;
// Against the crash-safe floor, this much for a large run, and this much
// for the small ones, where the check of the target and the making of a
// fresh name weigh more.
constexpr double safeGoal = 1.2;
constexpr double smallSafeGoal = 1.5;
// The write takes no copy of the bytes: names, the temporary file's object.
constexpr double heapAllowance = 64 * 1024;

QStringList runLines(int questions) {
    QStringList lines;
    lines.reserve(questions * (2 + 2 * optionCount));
    for (int q = 1; q <= questions; ++q) {
        lines.append(QStringLiteral("Вопрос %1: сколько будет %2 + %3? Choose one answer.")
                         .arg(q)
                         .arg(q % 97)
                         .arg(q % 89));
        lines.append(questionfile::pictureMarker(QString()));
        for (int k = 1; k <= optionCount; ++k) {
            lines.append(QStringLiteral("ответ %1 к вопросу %2").arg(k).arg(q));
            lines.append(questionfile::scoreLine(k == 2 ? 1 : 0, k == optionCount));
        }
    }
    return lines;
}

// The run's output buffer, the bytes of its file, and the folder that the
// writes go to: beside the benchmark, on the disk it was built on.
struct Run {
    explicit Run(int questions)
        : folder(QCoreApplication::applicationDirPath() + QStringLiteral("/write-XXXXXX")) {
        const QStringList lines = runLines(questions);
        for (const QString& line : lines) {
            appended = appended && buffer.append(line);
        }
        const QString crlf = QStringLiteral("\r\n");
        bytes = codepage::encode(lines.join(crlf) + crlf).value();
    }

    // The buffer must hold the file's very bytes, and the writer write them.
    bool writerWritesTheBytes() const {
        const QString path = folder.filePath(QStringLiteral("check.tst"));
        QFile written(path);
        return appended && buffer.bytes() == bytes &&
               questionfile::writeFileBytes(path, buffer.bytes()).ok &&
               written.open(QIODevice::ReadOnly) && written.readAll() == bytes;
    }

    QTemporaryDir folder;
    questionfile::OutputBuffer buffer;
    bool appended = true;
    QByteArray bytes;
};

std::array<std::unique_ptr<Run>, runSizes.size()> runs;
Run* run = nullptr;  // the run being written

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each write starts with nothing of the folder's waiting to go to disk.
void settle() {
    const int fd = open(QFile::encodeName(run->folder.path()).constData(), O_RDONLY | O_DIRECTORY);
    syncfs(fd);
    close(fd);
}

// The files of a round go, untimed, before the next: each write makes a new
// file, and none pays for freeing another.
void removeFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        QFile::remove(path);
        QFile::remove(path + QLatin1Char('~'));
    }
}

// Each timed function returns its seconds and leaves a failure in error.
struct Timings {
    std::string error;
    double extraHeap = 0;  // the most the writer took beyond what it was given

    double writer(const QString& path, bool flush) {
        flushswitch::setFlushing(flush);
        settle();
        const int flushCalls = flushswitch::calls();
        heapcount::startPeak();
        const long long before = heapcount::inUse();
        const auto start = std::chrono::steady_clock::now();
        const questionfile::WriteResult result =
            questionfile::writeFileBytes(path, run->buffer.bytes());
        const double taken = seconds(start);
        extraHeap = std::max(extraHeap, static_cast<double>(heapcount::peak() - before));
        flushswitch::setFlushing(true);
        if (!result.ok) {
            error = result.error.toStdString();
        } else if (flushswitch::calls() == flushCalls) {
            error = "the writer's flush went past the switch";
        }
        return taken;
    }

    double plain(const QString& path) {
        settle();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = floorwrite::plainWrite(path, run->bytes, true);
        const double taken = seconds(start);
        if (!ok) {
            error = "write() failed";
        }
        return taken;
    }

    double safe(const QString& path) {
        settle();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = floorwrite::safeWrite(run->folder.path(), path, run->bytes);
        const double taken = seconds(start);
        if (!ok) {
            error = "the crash-safe write failed";
        }
        return taken;
    }
};

// Each round writes a new file with the writer and with each floor.
void writeBenchmark(benchmark::State& state, Run* written) {
    run = written;
    bench::RoundTimer timer;
    Timings timings;
    int round = 0;
    for (auto _ : state) {
        const QString number = QString::number(++round);
        const QStringList paths = {
            run->folder.filePath(QStringLiteral("writer-%1.tst").arg(number)),
            run->folder.filePath(QStringLiteral("plain-%1.tst").arg(number)),
            run->folder.filePath(QStringLiteral("safe-%1.tst").arg(number))};
        state.SetIterationTime(timer.round({
            {"writer", [&] { return timings.writer(paths[0], true); }},
            {"write()+fsync", [&] { return timings.plain(paths[1]); }},
            {"crash-safe", [&] { return timings.safe(paths[2]); }},
        }));
        removeFiles(paths);
        if (!timings.error.empty()) {
            state.SkipWithError(timings.error.c_str());
            break;
        }
    }
    timer.setCounters(state);
    state.counters["extra_heap"] = timings.extraHeap;
}

std::string nameOf(size_t i) { return "Write/" + std::to_string(runSizes[i]) + " questions"; }

void addFigures(bench::FigureTable& table, const bench::SampleCollector& collector, size_t i) {
    const Run& written = *runs[i];
    const std::string what = "write of " + std::to_string(runSizes[i]) + " questions (" +
                             bench::mebibytesText(static_cast<double>(written.bytes.size())) +
                             ") to a new file";
    const bool large = i + 1 == runSizes.size();
    bench::addRatioFigure(table, collector, nameOf(i), "writer", "crash-safe",
                          what + " against write+fsync+rename+fsync(folder)",
                          large ? safeGoal : smallSafeGoal);
    bench::addRatioFigure(table, collector, nameOf(i), "writer", "write()+fsync",
                          what + " against write()+fsync", plainGoal);
    if (!large) {
        return;
    }
    const double fileBytes = static_cast<double>(written.bytes.size());
    const bench::Spread extra = collector.counter(nameOf(i), "extra_heap");
    table.add("heap at its peak during the write of " + std::to_string(runSizes[i]) +
                  " questions, beyond the bytes made as the run went, against the file's bytes",
              bench::ratioText(extra.median / fileBytes),
              std::to_string(static_cast<long long>(extra.median / 1024)) + " KiB", "<= 64 KiB",
              extra.median <= heapAllowance);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::CoreSetup setup(argc, argv);
    for (size_t i = 0; i < runSizes.size(); ++i) {
        runs[i] = std::make_unique<Run>(runSizes[i]);
        if (!runs[i]->folder.isValid() || !runs[i]->writerWritesTheBytes()) {
            std::fprintf(stderr, "the writer does not write the run's bytes\n");
            return 2;
        }
        bench::addRounds(
            nameOf(i), [i](benchmark::State& state) { writeBenchmark(state, runs[i].get()); },
            repetitions);
    }
    const int result = bench::runAndReport(
        "The final write, " + std::to_string(optionCount) + " options a question, median of " +
            std::to_string(repetitions) +
            " writes each to a new file, flushed to disk; heap counted by malloc",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (size_t i = 0; i < runSizes.size(); ++i) {
                if (collector.ran(nameOf(i))) {
                    addFigures(table, collector, i);
                }
            }
        });
    for (auto& written : runs) {
        written.reset();
    }
    return result;
}
