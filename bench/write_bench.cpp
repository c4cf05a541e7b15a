// The final write of a long run: 100,000 questions of 6 options, written by
// questionfile::writeQuestionFile against a plain write() of the same bytes to
// the same folder, with and without the flush to disk; and the heap that the
// write takes beyond the lines it is given.
//
// The writer must also convert the lines to Windows-1251, which a plain
// write() of ready bytes does not. So each write is set against its floor as
// well: the plain write plus the least that converting takes, the lines
// joined into one text (one pass over them) and one iconv pass over that.
#include "figures.h"
#include "flush_switch.h"
#include "heap_count.h"

#include "platform/codepage.h"
#include "questionfile/recordlines.h"
#include "questionfile/writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <iconv.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int questions = 100 * 1000;
constexpr int optionCount = 6;
constexpr int repetitions = 15;
// Against its floor, each write and its encoding may take this much longer.
constexpr double floorGoal = 1.2;
// The write may take one copy of the file's bytes, and this much besides
// (a part of the lines being converted, names, the converter's own state).
constexpr double heapAllowance = 64 * 1024;

QStringList runLines() {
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
    Run() : folder(QCoreApplication::applicationDirPath() + QStringLiteral("/write-XXXXXX")) {
        const long long before = heapcount::inUse();
        lines = runLines();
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

std::unique_ptr<Run> run;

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

    // The least that converting the lines takes: joining them into one text
    // and one iconv pass over it.
    double conversionFloor() {
        const auto start = std::chrono::steady_clock::now();
        const QString crlf = QStringLiteral("\r\n");
        const QString text = run->lines.join(crlf) + crlf;
        QByteArray out(text.size(), Qt::Uninitialized);
        iconv_t cd = iconv_open("WINDOWS-1251", "UTF-16LE");
        char* in = const_cast<char*>(reinterpret_cast<const char*>(text.constData()));
        size_t inLeft = static_cast<size_t>(text.size()) * 2;
        char* to = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        const size_t converted = iconv(cd, &in, &inLeft, &to, &outLeft);
        iconv_close(cd);
        const double taken = seconds(start);
        if (converted == static_cast<size_t>(-1) || inLeft != 0) {
            error = "iconv failed";
        }
        return taken;
    }
};

// Writes flushed to disk: the writer, write() with fsync, and the
// conversion's floor.
void flushedBenchmark(benchmark::State& state) {
    const QString target = run->folder.filePath(QStringLiteral("writer.tst"));
    bench::RoundTimer timer;
    Timings timings;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"writer", [&] { return timings.writer(target, true); }},
            {"write()+fsync", [&] { return timings.plain(true); }},
            {"conversion", [&] { return timings.conversionFloor(); }},
        }));
        if (!timings.error.empty()) {
            state.SkipWithError(timings.error.c_str());
            break;
        }
    }
    timer.setCounters(state);
    state.counters["extra_heap"] = timings.extraHeap;
}

// Writes not flushed, and the writer's parts: its encoding is its write to
// /dev/null, where writing costs nothing.
void unflushedBenchmark(benchmark::State& state) {
    const QString target = run->folder.filePath(QStringLiteral("writer.tst"));
    bench::RoundTimer timer;
    Timings timings;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"writer", [&] { return timings.writer(target, false); }},
            {"write()", [&] { return timings.plain(false); }},
            {"conversion", [&] { return timings.conversionFloor(); }},
            {"encoding", [&] { return timings.writer(QStringLiteral("/dev/null"), false); }},
        }));
        if (!timings.error.empty()) {
            state.SkipWithError(timings.error.c_str());
            break;
        }
    }
    timer.setCounters(state);
}

void registerWrite(const char* name, void (*benchmark)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, benchmark)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// A whole write: its ratio to the plain write, and to its floor against the
// goal.
void addWriteFigure(bench::FigureTable& table, const bench::SampleCollector& collector,
                    const std::string& benchmark, const std::string& plain,
                    const std::string& title, const std::string& remark = std::string()) {
    const bench::Spread toPlain = collector.ratio(benchmark, "writer", plain);
    const bench::Spread toFloor = collector.each(benchmark, [&](const bench::Counters& c) {
        return bench::valueOf(c, "writer") /
               (bench::valueOf(c, plain) + bench::valueOf(c, "conversion"));
    });
    table.add(title,
              bench::ratioText(toPlain) + " (" +
                  bench::millisecondsText(collector.counter(benchmark, "writer")) + " vs " +
                  bench::millisecondsText(collector.counter(benchmark, plain)) +
                  "); against its floor, " + plain + " and the conversion's " +
                  bench::millisecondsText(collector.counter(benchmark, "conversion")) + ": " +
                  bench::ratioText(toFloor) + remark,
              "<= " + bench::ratioText(floorGoal) + " against the floor",
              toFloor.median <= floorGoal);
}

// The part of the unflushed write that is not encoding, against write(): a
// difference of two measurements of one round, so it has the noise of both.
std::string writingRemark(const bench::SampleCollector& collector) {
    const std::string benchmark = "Write/not flushed";
    const auto writing = [](const bench::Counters& c) {
        return bench::valueOf(c, "writer") - bench::valueOf(c, "encoding");
    };
    const bench::Spread seconds = collector.each(benchmark, writing);
    const bench::Spread ratio = collector.each(benchmark, [&](const bench::Counters& c) {
        return writing(c) / bench::valueOf(c, "write()");
    });
    return "; of it, the writing (all but the encoding below): " +
           bench::millisecondsText(seconds) + ", " + bench::ratioText(ratio) + " write()";
}

void addFigures(bench::FigureTable& table, const bench::SampleCollector& collector) {
    addWriteFigure(table, collector, "Write/flushed", "write()+fsync",
                   "flushed to disk: writeQuestionFile against write()+fsync");
    addWriteFigure(table, collector, "Write/not flushed", "write()",
                   "not flushed: writeQuestionFile against write()", writingRemark(collector));
    bench::addRatioFigure(table, collector, "Write/not flushed", "encoding", "conversion",
                          "  its encoding (its write to /dev/null) against the conversion's floor",
                          floorGoal);
    const double fileBytes = static_cast<double>(run->bytes.size());
    const double extra = collector.counter("Write/flushed", "extra_heap").median;
    table.add("heap at its peak during the write, beyond the lines (" +
                  bench::mebibytesText(run->linesHeap) + "), against the file's bytes",
              bench::ratioText(extra / fileBytes) + " (" + bench::mebibytesText(extra) + ", " +
                  std::to_string(static_cast<long long>((extra - fileBytes) / 1024)) +
                  " KiB beyond the bytes)",
              "<= 1.00x + 64 KiB", extra <= fileBytes + heapAllowance);
}

}  // namespace

int main(int argc, char** argv) {
    bench::initialize(argc, argv);
    QCoreApplication application(argc, argv);
    run = std::make_unique<Run>();
    if (!run->folder.isValid() || !run->writerWritesTheBytes()) {
        std::fprintf(stderr, "the writer does not write the run's bytes\n");
        return 2;
    }
    registerWrite("Write/flushed", flushedBenchmark);
    registerWrite("Write/not flushed", unflushedBenchmark);
    bench::SampleCollector collector;
    if (!bench::runBenchmarks(collector)) {
        return 2;
    }
    bench::FigureTable table(
        "The final write: " + std::to_string(questions) + " questions, " +
        std::to_string(optionCount) + " options, " + std::to_string(run->lines.size()) +
        " lines, " + bench::mebibytesText(static_cast<double>(run->bytes.size())) + ", median of " +
        std::to_string(repetitions) + " writes each; heap counted by malloc");
    addFigures(table, collector);
    const int misses = table.print();
    run.reset();
    return misses == 0 ? 0 : 1;
}
