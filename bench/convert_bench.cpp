// tstconv convert of 100, 10,000 and 100,000 questions each way that a
// teacher uses most: .tst to GIFT and back, .tst to Moodle XML, .tst to a QTI
// 2.1 package. The floor does what any conversion must: read the input, lay
// out every paragraph of the questions' texts with the question field's
// set-up on all cores (the file holds the field's displayed lines), and write
// the output's bytes, already made, to a new file as any crash-safe replace
// must (write, fsync, rename, fsync of the folder). Reading and writing alone
// is printed beside it for scale.
#include "conversion_run.h"
#include "figures.h"
#include "floor_layout.h"
#include "floor_write.h"
#include "setup.h"

#include "questionfile/question.h"
#include "questionfile/writer.h"
#include "questionlayout/questionlayout.h"
#include "tstconv/convert.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int sizes[] = {100, 10 * 1000, 100 * 1000};
constexpr int repetitions = 3;
// The most that a conversion may take as a multiple of its floor's time, judged on the median of
// the repetitions.
constexpr double textGoal = 1.5;
// The package also deflates every entry.
constexpr double packageGoal = 2.0;
// A figure per question at 100 questions against the same at 100,000.
constexpr double flatnessGoal = 1.2;

// One conversion at one size, with all that its timed parts need. addDirections() fills it,
// outputBytes last, after a trial conversion; the benchmarks then only read it.
struct Direction {
    std::string name;
    int questions = 0;
    // Points into textsOfSize, which must neither grow past its reserved room nor be cleared while
    // a Direction is in use.
    const std::vector<QString>* texts = nullptr;
    QString input;
    QString output;
    tstconv::Format from;
    tstconv::Format to;
    qint64 scale = 1;
    QByteArray outputBytes;  // what one conversion writes, for the floor
    double goal;
};

// Made in main() and reset there before it returns, since every input and output path lies inside
// it.
std::unique_ptr<QTemporaryDir> folder;
std::vector<std::vector<QString>> textsOfSize;
std::vector<Direction> directions;

// A file that cannot be opened gives empty bytes, just as an empty file does, so callers take
// empty bytes as a failure.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both the trial conversion and the timed one take their options from here, so the floor writes
// the bytes of the very conversion it is compared with.
tstconv::ConvertOptions optionsOf(const Direction& d) {
    tstconv::ConvertOptions options;
    options.input = d.input;
    options.output = d.output;
    options.from = d.from;
    options.to = d.to;
    options.scale = d.scale;
    return options;
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration is one round of three parts. The first part's seconds, those of the conversion,
// become the iteration's time; all three are kept by the timer as counters, from which the figures
// take their ratios. A part must return seconds, so it reports a failure through error instead.
void convertBenchmark(benchmark::State& state, Direction* d) {
    bench::RoundTimer timer;
    std::string error;
    // Beside the real output, so that both are written to the same folder and the same disk.
    const QString floorOutput = d->output + QStringLiteral(".floor");
    const QString folder = QFileInfo(floorOutput).absolutePath();
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"convert",
             [&] {
                 const auto start = std::chrono::steady_clock::now();
                 const tstconv::ConvertOutcome outcome = tstconv::convert(optionsOf(*d));
                 const double taken = seconds(start);
                 // A report that says anything counts as a failure even when the file was written:
                 // a conversion that left something out would have done less work than its floor
                 // assumes.
                 if (!outcome.written || !outcome.report.isEmpty()) {
                     error = "the conversion did not write every question";
                 }
                 return taken;
             }},
            {"floor",
             [&] {
                 // The last round's file goes before the clock starts, so its removal is not
                 // counted.
                 QFile::remove(floorOutput);
                 const auto start = std::chrono::steady_clock::now();
                 const QByteArray read = fileBytes(d->input);
                 const qsizetype lines = floorlayout::layOutEvery(*d->texts);
                 const bool ok = floorwrite::safeWrite(folder, floorOutput, d->outputBytes);
                 const double taken = seconds(start);
                 // Every text is one paragraph and takes at least one line, so 100 questions must
                 // give 100 lines or more. Using the count also keeps the layout's result from
                 // going unread.
                 if (!ok || read.isEmpty() || lines < d->questions) {
                     error = "the floor failed";
                 }
                 return taken;
             }},
            {"read and write",
             [&] {
                 // The same steps as the floor without the layout; both parts write to the same
                 // name, so each clears it first.
                 QFile::remove(floorOutput);
                 const auto start = std::chrono::steady_clock::now();
                 const QByteArray read = fileBytes(d->input);
                 const bool ok = floorwrite::safeWrite(folder, floorOutput, d->outputBytes);
                 const double taken = seconds(start);
                 if (!ok || read.isEmpty()) {
                     error = "the floor failed";
                 }
                 return taken;
             }},
        }));
        // Checked once the whole round is over, since the parts cannot stop it themselves; the
        // failed round ends the benchmark.
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    timer.setCounters(state);
}

// The key under which a benchmark is registered and later looked up in the collector, such as
// "Convert/100/.tst to GIFT". Size and direction together keep it distinct.
std::string benchmarkName(const Direction& d) {
    return "Convert/" + std::to_string(d.questions) + "/" + d.name;
}

// The directions at one size, their files made in folder; false when one does
// not convert every question.
bool addDirections(int questionCount) {
    // The address of this new element goes into every Direction below, so the push must not move
    // the earlier ones; main() reserves the room for that.
    textsOfSize.push_back(bench::runTexts(questionCount));
    const std::vector<QString>& texts = textsOfSize.back();
    const QString prefix = folder->filePath(QString::number(questionCount));
    const QString tst = prefix + QStringLiteral("-run.tst");
    if (!bench::writeRunFile(tst, texts)) {
        std::fprintf(stderr, "the question file cannot be written\n");
        return false;
    }
    const QString gift = prefix + QStringLiteral("-run.gift");
    using tstconv::Format;
    // The order matters: the second direction reads the GIFT file that the first one's trial
    // conversion writes. Its scale of 2 equals the highest score that runQuestions() gives, and
    // the round trip below must bring the same scores back.
    const std::vector<Direction> ofSize = {
        {".tst to GIFT",
         questionCount,
         &texts,
         tst,
         gift,
         Format::Tst,
         Format::Gift,
         1,
         {},
         textGoal},
        {"GIFT to .tst",
         questionCount,
         &texts,
         gift,
         prefix + QStringLiteral("-back.tst"),
         Format::Gift,
         Format::Tst,
         2,
         {},
         textGoal},
        {".tst to Moodle XML",
         questionCount,
         &texts,
         tst,
         prefix + QStringLiteral("-run.xml"),
         Format::Tst,
         Format::MoodleXml,
         1,
         {},
         textGoal},
        {".tst to QTI 2.1",
         questionCount,
         &texts,
         tst,
         prefix + QStringLiteral("-run.zip"),
         Format::Tst,
         Format::Qti21,
         1,
         {},
         packageGoal},
    };
    // By copy, because the list is const and outputBytes is still to be filled. This untimed
    // conversion yields the floor's bytes and leaves the input of a later direction on disk.
    for (Direction d : ofSize) {
        const tstconv::ConvertOutcome outcome = tstconv::convert(optionsOf(d));
        d.outputBytes = fileBytes(d.output);
        if (!outcome.written || !outcome.report.isEmpty() || d.outputBytes.isEmpty()) {
            std::fprintf(stderr, "%s does not convert every question\n", d.name.c_str());
            return false;
        }
        directions.push_back(d);
    }
    // Byte for byte, so a lost score, option or line break stops the benchmark before anything is
    // timed. The file that came back is known not to be empty from the loop above, so two failed
    // reads cannot pass as equal.
    if (fileBytes(prefix + QStringLiteral("-back.tst")) != fileBytes(tst)) {
        std::fprintf(stderr, "the GIFT round trip does not give the question file back\n");
        return false;
    }
    return true;
}

// The conversion's ratio to its floor at the least size against the same at
// the largest, both ways round: at most the goal when it is flat in size.
void addFlatnessFigure(bench::FigureTable& table, const bench::SampleCollector& collector,
                       const Direction& smallest, const Direction& largest) {
    const std::string small = benchmarkName(smallest);
    const std::string large = benchmarkName(largest);
    if (!collector.ran(small) || !collector.ran(large)) {
        return;
    }
    const double atSmall = collector.ratio(small, "convert", "floor").median;
    const double atLarge = collector.ratio(large, "convert", "floor").median;
    // The larger of the two quotients, so it is at least 1 whichever size does worse: 1.5 against
    // 1.2 gives 1.25, and so does 1.2 against 1.5. Both miss a goal of 1.2.
    const double spread = std::max(atSmall / atLarge, atLarge / atSmall);
    table.add(smallest.name + " flat from " + std::to_string(smallest.questions) + " to " +
                  std::to_string(largest.questions) + " questions",
              bench::ratioText(spread),
              bench::ratioText(atSmall) + " against " + bench::ratioText(atLarge),
              "<= " + bench::ratioText(flatnessGoal), spread <= flatnessGoal);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the folder, as applicationDirPath() needs the application object.
    const bench::GuiSetup setup(argc, argv);
    folder = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/convert-XXXXXX"));
    // Without this a later size could reallocate the vector and leave the texts pointers of the
    // earlier directions dangling.
    textsOfSize.reserve(std::size(sizes));
    for (const int size : sizes) {
        if (!addDirections(size)) {
            return 2;
        }
    }
    // Registered only once directions is complete: each lambda holds a reference to its element,
    // which another push_back could move.
    for (Direction& d : directions) {
        bench::addRounds(
            benchmarkName(d), [&d](benchmark::State& state) { convertBenchmark(state, &d); },
            repetitions);
    }
    const int result = bench::runAndReport(
        "tstconv convert, median of " + std::to_string(repetitions) +
            " conversions each, against reading the input, laying out every paragraph on all "
            "cores and writing the output's bytes",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (const Direction& d : directions) {
                const std::string name = benchmarkName(d);
                // A benchmark left out by a filter has no samples to compare, so it gets no line.
                if (!collector.ran(name)) {
                    continue;
                }
                const std::string title =
                    d.name + ", " + std::to_string(d.questions) + " questions (" +
                    bench::mebibytesText(static_cast<double>(d.outputBytes.size())) + " written)";
                const bench::Spread ratio = collector.ratio(name, "convert", "floor");
                const bench::Spread scale = collector.ratio(name, "convert", "read and write");
                // Only the ratio to the floor decides pass or miss; the one to reading and writing
                // alone is shown among the values.
                table.add(title, bench::ratioText(ratio),
                          bench::millisecondsText(collector.counter(name, "convert")) +
                              " against " +
                              bench::millisecondsText(collector.counter(name, "floor")) +
                              "; reading and writing alone " +
                              bench::millisecondsText(collector.counter(name, "read and write")) +
                              ", " + bench::ratioText(scale.median),
                          "<= " + bench::ratioText(d.goal), ratio.median <= d.goal);
            }
            // Every size adds the same directions in the same order, so 12 entries over 3 sizes
            // make 4 each, and entry 1 (GIFT to .tst at 100) pairs with entry 12 - 4 + 1 = 9, the
            // same at 100,000.
            const size_t perSize = directions.size() / std::size(sizes);
            for (size_t i = 0; i < perSize; ++i) {
                addFlatnessFigure(table, collector, directions[i],
                                  directions[directions.size() - perSize + i]);
            }
        });
    // Deletes the files while the application object still exists, rather than when globals are
    // destroyed after main().
    folder.reset();
    return result;
}
