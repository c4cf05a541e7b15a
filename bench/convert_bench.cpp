// tstconv convert on 100,000 questions each way that a teacher uses most:
// .tst to GIFT and back, .tst to Moodle XML, .tst to a QTI 2.1 package. The
// floor is reading the input file and writing the output's bytes, already
// made, to a new file as any crash-safe replace must (write, fsync, rename,
// fsync of the folder): what any conversion must do, and none of the
// program's own checks, backup or search for leftovers.
#include "figures.h"
#include "floor_write.h"
#include "question_words.h"
#include "setup.h"

#include "questionfile/question.h"
#include "questionfile/writer.h"
#include "questionlayout/questionlayout.h"
#include "tstconv/convert.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Every question here passes through each direction, so both the conversion and its floor grow
// with this count.
constexpr int questionCount = 100 * 1000;
// With three repetitions the least/median/most that the table prints are the three measurements
// themselves.
constexpr int repetitions = 3;
// The highest median ratio of conversion to floor that still passes: against a floor of 100 ms, a
// conversion of up to 500 ms does.
constexpr double giftGoal = 5.0;
// The XML formats and the package are stated as they are; the goal is what
// was measured when they were built, with room for a busy machine.
constexpr double xmlGoal = 10.0;

// The questions of the run, their texts laid out as the window lays them out.
std::vector<questionfile::Question> runQuestions() {
    const QStringList words = bench::questionWords();
    std::vector<questionfile::Question> questions;
    questions.reserve(questionCount);
    for (int q = 0; q < questionCount; ++q) {
        QStringList text;
        // Lengths cycle from 6 to 35 words, so short and long texts are both laid out, and every
        // run builds the same file.
        const int length = 6 + q % 30;
        for (int w = 0; w < length; ++w) {
            // Steps of 7 from a start that moves with q give neighbouring questions different
            // texts; the remainder wraps round the word list, which must not be empty.
            text << words.at((q + 7 * w) % words.size());
        }
        questionfile::Question question;
        question.lines =
            questionlayout::lines(QStringLiteral("Вопрос %1. ").arg(q + 1) + text.join(u' '));
        // Two to six options, one of which scores 2; of the others, those at even places score 1
        // and those at odd places 0. Question index 7 has 2 + 7 % 5 = 4 options and 7 % 4 = 3, so
        // the scores are 1, 0, 1, 2.
        const int options = 2 + q % 5;
        for (int k = 0; k < options; ++k) {
            question.options.push_back(
                {QStringLiteral("ответ %1 к вопросу %2").arg(k + 1).arg(q + 1),
                 k == q % options ? 2 : (k % 2 == 0 ? 1 : 0)});
        }
        questions.push_back(question);
    }
    return questions;
}

// One conversion to measure. main fills these by position, so the order of the fields matters;
// outputBytes starts empty and is set by the untimed conversion there.
struct Direction {
    std::string name;
    QString input;
    QString output;
    tstconv::Format from;
    tstconv::Format to;
    qint64 scale = 1;
    QByteArray outputBytes;  // what one conversion writes, for the floor
    double goal;
};

// Made in main, once the application exists to give its path, and reset there before the
// application goes.
std::unique_ptr<QTemporaryDir> folder;
// The registered benchmarks keep references to these elements, so the vector must not grow or be
// reassigned once the first is registered.
std::vector<Direction> directions;

// A file that cannot be opened gives the same empty array as an empty one; the callers that check
// for failure take both as one.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

// Each round times the conversion and its floor back to back. The iteration time is that of the
// conversion, the first part, while the seconds of both go out as the counters from which the
// figure takes its ratio.
void convertBenchmark(benchmark::State& state, Direction* d) {
    bench::RoundTimer timer;
    std::string error;
    const QString floorOutput = d->output + QStringLiteral(".floor");
    // Hides the global pointer of the same name: here it is the path of the folder that safeWrite
    // flushes after its rename.
    const QString folder = QFileInfo(floorOutput).absolutePath();
    for (auto _ : state) {
        QFile::remove(floorOutput);  // untimed: each round's floor writes a new file
        state.SetIterationTime(timer.round({
            {"convert",
             [&] {
                 const auto start = std::chrono::steady_clock::now();
                 const tstconv::ConvertOutcome outcome = tstconv::convert(optionsOf(*d));
                 const double taken = seconds(start);
                 // A part can return only seconds, so a failure is left in error and looked at
                 // once the round is over. A report with anything in it counts as failure, even
                 // when the file was written.
                 if (!outcome.written || !outcome.report.isEmpty()) {
                     error = "the conversion did not write every question";
                 }
                 return taken;
             }},
            {"floor",
             [&] {
                 const auto start = std::chrono::steady_clock::now();
                 // The read belongs to the timed span, since the conversion has to read the same
                 // input.
                 const QByteArray read = fileBytes(d->input);
                 const bool ok = floorwrite::safeWrite(folder, floorOutput, d->outputBytes);
                 const double taken = seconds(start);
                 if (!ok || read.isEmpty()) {
                     error = "the floor failed";
                 }
                 return taken;
             }},
        }));
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    timer.setCounters(state);
}

}  // namespace

// Writes the question file, converts it once in each direction untimed, checks the round trip, and
// only then runs the benchmarks and prints the figures. It returns 2 when the preparation fails.
int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    folder = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/convert-XXXXXX"));
    const QString tst = folder->filePath(QStringLiteral("run.tst"));
    QStringList lines;
    for (const questionfile::Question& q : runQuestions()) {
        lines += questionfile::recordLines(q);
    }
    if (!questionfile::writeQuestionFile(tst, lines).ok) {
        std::fprintf(stderr, "the question file cannot be written\n");
        return 2;
    }
    const QString gift = folder->filePath(QStringLiteral("run.gift"));
    using tstconv::Format;
    // The order counts: the second direction reads the GIFT file that the first one writes, and
    // the round trip check below finds the second by its index.
    directions = {
        {".tst to GIFT", tst, gift, Format::Tst, Format::Gift, 1, {}, giftGoal},
        {"GIFT to .tst",
         gift,
         folder->filePath(QStringLiteral("back.tst")),
         Format::Gift,
         Format::Tst,
         2,
         {},
         giftGoal},
        {".tst to Moodle XML",
         tst,
         folder->filePath(QStringLiteral("run.xml")),
         Format::Tst,
         Format::MoodleXml,
         1,
         {},
         xmlGoal},
        {".tst to QTI 2.1",
         tst,
         folder->filePath(QStringLiteral("run.zip")),
         Format::Tst,
         Format::Qti21,
         1,
         {},
         xmlGoal},
    };
    for (Direction& d : directions) {
        // This conversion gives the floor its bytes and shows before any timing that nothing is
        // left out. It also leaves the output in place, so the timed conversions write over a file
        // that exists.
        const tstconv::ConvertOutcome outcome = tstconv::convert(optionsOf(d));
        d.outputBytes = fileBytes(d.output);
        if (!outcome.written || !outcome.report.isEmpty() || d.outputBytes.isEmpty()) {
            std::fprintf(stderr, "%s does not convert every question\n", d.name.c_str());
            return 2;
        }
        // d refers to the element in directions, not to a copy in the loop, so the reference still
        // holds when the benchmark runs later.
        bench::addRounds(
            "Convert/" + d.name, [&d](benchmark::State& state) { convertBenchmark(state, &d); },
            repetitions);
    }
    // From .tst to GIFT and back must give the same bytes, or the times would be those of a
    // conversion that loses something.
    if (fileBytes(directions[1].output) != fileBytes(tst)) {
        std::fprintf(stderr, "the GIFT round trip does not give the question file back\n");
        return 2;
    }
    const int result = bench::runAndReport(
        "tstconv convert, " + std::to_string(questionCount) + " questions, median of " +
            std::to_string(repetitions) +
            " conversions each, against reading the input and writing the output's bytes",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (const Direction& d : directions) {
                // Asking the collector for a benchmark that a filter left out would end the
                // program, so those directions get no line.
                if (collector.ran("Convert/" + d.name)) {
                    bench::addRatioFigure(
                        table, collector, "Convert/" + d.name, "convert", "floor",
                        d.name + " (" +
                            bench::mebibytesText(static_cast<double>(d.outputBytes.size())) +
                            " written)",
                        d.goal);
                }
            }
        });
    // Deletes the folder and its files while the application object still exists.
    folder.reset();
    return result;
}
