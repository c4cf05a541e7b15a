// Reading a question file of 100,000 questions back (the file read from disk,
// then questionfile::readQuestionFile) against reading the same bytes and
// splitting them into lines, the least any reader of the file does: QFile's
// readAll() and QByteArray::split() at the line feeds. And a file as long
// whose every line looks like a marker or a score line, which reads as no
// question: the reader says where each record breaks, in one pass.
#include "question_words.h"
#include "setup.h"

#include "questionfile/question.h"
#include "questionfile/reader.h"
#include "questionfile/writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int questionCount = 100 * 1000;
constexpr int repetitions = 15;
constexpr double floorGoal = 3.0;

// Questions as authors write them: one to three lines of words, now and then
// an option that is "." or begins with "," or ".", a picture for every fifth
// question, 2 to 6 options.
std::vector<questionfile::Question> questions() {
    const QStringList words = bench::questionWords();
    std::vector<questionfile::Question> made;
    made.reserve(questionCount);
    for (int q = 0; q < questionCount; ++q) {
        questionfile::Question question;
        for (int l = 0; l <= q % 3; ++l) {
            question.lines += words.mid((q + l) % 8, 6 + l).join(u' ');
        }
        if (q % 5 == 0) {
            question.picture = QStringLiteral("/home/teacher/pictures/рисунок %1.bmp").arg(q);
        }
        const int options = 2 + q % 5;
        for (int k = 0; k < options; ++k) {
            const QString text = words.mid((q + k) % 10, 3).join(u' ');
            const QString shown = k == 1 && q % 7 == 0    ? QStringLiteral(",") + text
                                  : k == 0 && q % 11 == 0 ? QStringLiteral(".")
                                                          : text;
            question.options.push_back({shown, k == q % options ? 1 : 0});
        }
        made.push_back(std::move(question));
    }
    return made;
}

// The lines of a file that reads as no question, as many as the questions' file has.
QStringList lookAlikes(qsizetype count) {
    const QStringList cycle{QStringLiteral(",1"), QStringLiteral(".1"), QStringLiteral("./"),
                            QStringLiteral("."),  QStringLiteral("./"), QStringLiteral(".0"),
                            QStringLiteral("."),  QStringLiteral(",")};
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        lines += cycle[i % cycle.size()];
    }
    return lines;
}

struct File {
    File() {
        for (const questionfile::Question& q : made) {
            lines += questionfile::recordLines(q);
        }
        path = folder.filePath(QStringLiteral("quiz.tst"));
        hardPath = folder.filePath(QStringLiteral("look-alikes.tst"));
    }
    bool written() {
        return folder.isValid() && questionfile::writeQuestionFile(path, lines).ok &&
               questionfile::writeQuestionFile(hardPath, lookAlikes(lines.size())).ok;
    }

    QTemporaryDir folder;
    std::vector<questionfile::Question> made = questions();
    QStringList lines;
    QString path;
    QString hardPath;
};

std::unique_ptr<File> file;

QByteArray readAll(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round reads the file with the reader and reads and splits it.
void readBenchmark(benchmark::State& state, bool lookingAlike) {
    const QString path = lookingAlike ? file->hardPath : file->path;
    bench::RoundTimer timer;
    std::string error;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"reader",
             [&] {
                 const auto start = std::chrono::steady_clock::now();
                 const questionfile::ReadResult result =
                     questionfile::readQuestionFile(readAll(path));
                 const double taken = seconds(start);
                 const bool read = lookingAlike
                                       ? result.hasErrors() && result.questions.empty()
                                       : !result.hasErrors() && result.questions == file->made;
                 if (!read) {
                     error = "the reader does not read the questions written";
                 }
                 return taken;
             }},
            {"read and split",
             [&] {
                 const auto start = std::chrono::steady_clock::now();
                 const QList<QByteArray> lines = readAll(path).split('\n');
                 const double taken = seconds(start);
                 if (lines.size() != file->lines.size() + 1) {
                     error = "the split does not give the file's lines";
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

const char* const name = "Read/100000 questions";
const char* const hardName = "Read/look-alikes";

}  // namespace

int main(int argc, char** argv) {
    const bench::CoreSetup setup(argc, argv);
    file = std::make_unique<File>();
    if (!file->written()) {
        std::fprintf(stderr, "the question file cannot be written\n");
        return 2;
    }
    for (const bool lookingAlike : {false, true}) {
        bench::addRounds(
            lookingAlike ? hardName : name,
            [lookingAlike](benchmark::State& state) { readBenchmark(state, lookingAlike); },
            repetitions);
    }
    const int result = bench::runAndReport(
        "Reading a question file back, median of " + std::to_string(repetitions) + " reads",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            if (collector.ran(name)) {
                bench::addRatioFigure(
                    table, collector, name, "reader", "read and split",
                    "reading " + std::to_string(questionCount) + " questions (" +
                        bench::mebibytesText(static_cast<double>(QFileInfo(file->path).size())) +
                        ") against reading the bytes and splitting them into lines",
                    floorGoal);
            }
            if (collector.ran(hardName)) {
                bench::addRatioFigure(
                    table, collector, hardName, "reader", "read and split",
                    "reading " + std::to_string(file->lines.size()) +
                        " lines that all look like markers or score lines, which make no "
                        "question, against reading and splitting them",
                    floorGoal);
            }
        });
    file.reset();
    return result;
}
