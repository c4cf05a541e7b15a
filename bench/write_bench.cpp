// The final write of a run of 10, 1,000 and 100,000 questions of 6 options,
// written by questionfile::writeQuestionFile, against a plain write() and
// fsync() of the same bytes to the same folder: the floor does none of the
// program's work (no joining, no conversion, no temporary file). And the heap
// that the write takes beyond the lines it is given.
#include "figures.h"
#include "flush_switch.h"
#include "heap_count.h"

#include "questionfile/codepage.h"
#include "questionfile/recordlines.h"
#include "questionfile/writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/syscall.h>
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
constexpr double floorGoal = 2.0;
// The write may take one copy of the file's bytes, and this much besides
// (a part of the lines being converted, names, the converter's own state).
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

// The run's lines, the bytes of its file, and the folder that the writes go
// to: beside the benchmark, on the disk it was built on.
struct Run {
    explicit Run(int questions)
        : folder(QCoreApplication::applicationDirPath() + QStringLiteral("/write-XXXXXX")) {
        const long long before = heapcount::inUse();
        lines = runLines(questions);
        linesHeap = static_cast<double>(heapcount::inUse() - before);
        const QString crlf = QStringLiteral("\r\n");
        bytes = codepage::encode(lines.join(crlf) + crlf).value();
    }

    // The writer must write the very bytes of the plain write.
    bool writerWritesTheBytes() const {
        const QString path = folder.filePath(QStringLiteral("check.tst"));
        QFile written(path);
        return questionfile::writeQuestionFile(path, lines).ok &&
               written.open(QIODevice::ReadOnly) && written.readAll() == bytes;
    }

    QTemporaryDir folder;
    QStringList lines;
    double linesHeap = 0;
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

bool plainWrite(const QString& path, const QByteArray& bytes, bool flush) {
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written <= 0) {
            close(fd);
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // The real fsync: this program's own only counts while flushing is off.
    const bool flushed = !flush || syscall(SYS_fsync, fd) == 0;
    return close(fd) == 0 && flushed;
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
        const questionfile::WriteResult result = questionfile::writeQuestionFile(path, run->lines);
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

    double plain(bool flush) {
        settle();
        const QString path = run->folder.filePath(QStringLiteral("plain.tst"));
        const auto start = std::chrono::steady_clock::now();
        const bool ok = plainWrite(path, run->bytes, flush);
        const double taken = seconds(start);
        if (!ok) {
            error = "write() failed";
        }
        return taken;
    }
};

// Each round writes with the writer and with write()+fsync.
void writeBenchmark(benchmark::State& state, Run* written) {
    run = written;
    const QString target = run->folder.filePath(QStringLiteral("writer.tst"));
    bench::RoundTimer timer;
    Timings timings;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"writer", [&] { return timings.writer(target, true); }},
            {"write()+fsync", [&] { return timings.plain(true); }},
        }));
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
    bench::addRatioFigure(table, collector, nameOf(i), "writer", "write()+fsync",
                          "write of " + std::to_string(runSizes[i]) + " questions (" +
                              bench::mebibytesText(static_cast<double>(written.bytes.size())) +
                              ") against write()+fsync",
                          floorGoal);
    if (i + 1 != runSizes.size()) {
        return;
    }
    const double fileBytes = static_cast<double>(written.bytes.size());
    const bench::Spread extra = collector.counter(nameOf(i), "extra_heap");
    table.add("heap at its peak during the write of " + std::to_string(runSizes[i]) +
                  " questions, beyond the lines (" + bench::mebibytesText(written.linesHeap) +
                  "), against the file's bytes",
              bench::ratioText(extra.median / fileBytes),
              bench::mebibytesText(extra.median) + ", " +
                  std::to_string(static_cast<long long>((extra.median - fileBytes) / 1024)) +
                  " KiB beyond the bytes",
              "<= 1.00x + 64 KiB", extra.median <= fileBytes + heapAllowance);
}

}  // namespace

int main(int argc, char** argv) {
    bench::initialize(argc, argv);
    QCoreApplication application(argc, argv);
    for (size_t i = 0; i < runSizes.size(); ++i) {
        runs[i] = std::make_unique<Run>(runSizes[i]);
        if (!runs[i]->folder.isValid() || !runs[i]->writerWritesTheBytes()) {
            std::fprintf(stderr, "the writer does not write the run's bytes\n");
            return 2;
        }
        benchmark::RegisterBenchmark(nameOf(i).c_str(), writeBenchmark, runs[i].get())
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    bench::SampleCollector collector;
    if (!bench::runBenchmarks(collector)) {
        return 2;
    }
    bench::FigureTable table("The final write, " + std::to_string(optionCount) +
                             " options a question, median of " + std::to_string(repetitions) +
                             " writes each, flushed to disk; heap counted by malloc");
    for (size_t i = 0; i < runSizes.size(); ++i) {
        if (collector.ran(nameOf(i))) {
            addFigures(table, collector, i);
        }
    }
    const int misses = table.print();
    for (auto& written : runs) {
        written.reset();
    }
    return misses == 0 ? 0 : 1;
}
