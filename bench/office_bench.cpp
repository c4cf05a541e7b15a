// tstconv convert of 10,000 questions from the office formats into a question
// file, against the same questions from GIFT: a workbook (.xlsx, as this
// program writes it), an OpenDocument sheet, a CSV file, a Word document made
// here as Word lays one out and an OpenDocument text made here as LibreOffice
// Writer lays one out (automatic numbers for the questions, automatic letters
// for the options, the right one in bold).
#include "conversion_run.h"
#include "figures.h"
#include "setup.h"

#include "questionfile/question.h"
#include "tstconv/convert.h"
#include "tstconv/formats/zippackage.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int questionCount = 10 * 1000;
constexpr int repetitions = 3;
// Upper limit for the median of a format's time ratio to GIFT. With GIFT at 200 ms, a format at
// 280 ms gives 1.4 and passes, while one at 320 ms gives 1.6 and misses the goal.
constexpr double goal = 1.5;

// One file to convert and how to read it. The name is more than a label: it names the timed part,
// is the key under which the report looks up the counters, and "GIFT" is matched literally as the
// base of the ratios. Names must therefore stay distinct, and that one must stay spelled alike
// everywhere.
struct Input {
    std::string name;
    QString path;
    tstconv::Format format;
    // Handed to the converter when the file is read back in convertOnce; makeInputs does not pass
    // it when it writes the files.
    qint64 scale;
};

// Holds every file of the run. main makes it before makeInputs, and since it is a global, the
// directory is deleted with its contents after main returns, also on the early return.
std::unique_ptr<QTemporaryDir> folder;
// Filled by makeInputs and only read afterwards. The timed parts keep references to its elements,
// so it must not grow or be reordered once the benchmark starts.
std::vector<Input> inputs;

// The XML below is put together as plain strings, so a "<" or "&" in a question would break the
// document unless it is turned into an entity.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Whether each option is the one marked right: the first of the top score.
std::vector<bool> rightOptions(const questionfile::Question& question) {
    // Starting from 0 means that a question with only negative scores gets no right option, while
    // one with only zeros gets its first option marked.
    qint32 top = 0;
    for (const questionfile::Option& o : question.options) {
        top = std::max(top, o.score);
    }
    std::vector<bool> right;
    bool marked = false;
    for (const questionfile::Option& o : question.options) {
        // Only the first option with the top score counts: scores 0, 2, 2 give false, true, false.
        // Both document writers thus put exactly one option in bold whenever some score is 0 or
        // more.
        right.push_back(o.score == top && !marked);
        marked = marked || right.back();
    }
    return right;
}

// A Word document of the questions: word/document.xml with numbering.xml.
QByteArray wordDocument(const std::vector<questionfile::Question>& questions,
                        const std::vector<QString>& texts) {
    QString body;
    for (size_t q = 0; q < questions.size(); ++q) {
        // Questions sit on list level 0 and options on level 1 of the same list, number 1. The
        // number itself is not in the text; it comes from the numbering part.
        body += QStringLiteral(
                    "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                    "</w:numPr></w:pPr><w:r><w:t>%1</w:t></w:r></w:p>")
                    .arg(escaped(texts[q]));
        const std::vector<bool> right = rightOptions(questions[q]);
        for (size_t k = 0; k < right.size(); ++k) {
            // The two-argument arg fills both places in one pass, so an option text that itself
            // contains "%1" or "%2" is left as it is. Chained calls would substitute into it.
            body += QStringLiteral(
                        "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/>"
                        "</w:numPr></w:pPr><w:r>%1<w:t>%2</w:t></w:r></w:p>")
                        .arg(right[k] ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(),
                             escaped(questions[q].options[k].text));
        }
    }
    // Document and numbering are separate XML files, so each root element has to declare the
    // prefix for itself.
    const QByteArray w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + w +
                                "><w:body>" + body.toUtf8() + "</w:body></w:document>";
    // The paragraphs' numId 1 leads to abstractNum 0, whose level 0 counts in decimals and whose
    // level 1 uses lower-case Russian letters. These ids must agree with the ones written into the
    // paragraphs above.
    const QByteArray numbering =
        "<w:numbering " + w +
        "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
        "</w:lvl><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"russianLower\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
    // Ties the document to its numbering part; the target is relative to the word folder.
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"n\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/numbering\" Target=\"numbering.xml\"/></Relationships>";
    QString error;
    // A failed packing becomes an empty array, which writeFile refuses, so the failure reaches
    // makeInputs as false.
    return formats::writeZip({{QStringLiteral("word/document.xml"), document},
                              {QStringLiteral("word/_rels/document.xml.rels"), rels},
                              {QStringLiteral("word/numbering.xml"), numbering}},
                             &error)
        .value_or(QByteArray());
}

// An OpenDocument text of the questions: content.xml with one list whose
// items are the questions, each holding the list of its options, and the
// automatic paragraph styles that give the list style and the bold.
QByteArray writerDocument(const std::vector<questionfile::Question>& questions,
                          const std::vector<QString>& texts) {
    QString body;
    for (size_t q = 0; q < questions.size(); ++q) {
        // The item and its inner list stay open here; the options go inside, and both are closed
        // after the option loop.
        body +=
            QStringLiteral("<text:list-item><text:p text:style-name=\"P1\">%1</text:p><text:list>")
                .arg(escaped(texts[q]));
        const std::vector<bool> right = rightOptions(questions[q]);
        for (size_t k = 0; k < right.size(); ++k) {
            // P1 and P2 name the same list style and differ only in the bold, so the right option
            // keeps its place in the lettering.
            body += QStringLiteral(
                        "<text:list-item><text:p text:style-name=\"%1\">%2</text:p>"
                        "</text:list-item>")
                        .arg(right[k] ? QStringLiteral("P2") : QStringLiteral("P1"),
                             escaped(questions[q].options[k].text));
        }
        body += QStringLiteral("</text:list></text:list-item>");
    }
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.3\"><office:automatic-styles>"
        "<style:style style:name=\"P1\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Standard\" style:list-style-name=\"Q\"/>"
        "<style:style style:name=\"P2\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Standard\" style:list-style-name=\"Q\">"
        "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
        "<text:list-style style:name=\"Q\">"
        "<text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" "
        "style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"2\" style:num-suffix=\")\" "
        "style:num-format=\"а\"/></text:list-style></office:automatic-styles>"
        "<office:body><office:text><text:list text:style-name=\"Q\">" +
        body.toUtf8() + "</text:list></office:text></office:body></office:document-content>";
    QString error;
    // The mimetype entry is listed first, where an OpenDocument package has to carry it.
    return formats::writeZip({{QStringLiteral("mimetype"),
                               QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
                              {QStringLiteral("content.xml"), content}},
                             &error)
        .value_or(QByteArray());
}

// Writes bytes to path; false when they are empty or not written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The order matters: empty bytes are refused before the file is opened, so no empty file is
    // left behind. The file is closed on return, before any conversion reads it.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool convertOnce(const Input& input, const QString& output) {
    tstconv::ConvertOptions options;
    options.input = input.path;
    options.output = output;
    options.from = input.format;
    options.to = tstconv::Format::Tst;
    options.scale = input.scale;
    const tstconv::ConvertOutcome outcome = tstconv::convert(options);
    // A conversion that wrote its file but has something in its report still counts as failed.
    return outcome.written && outcome.report.isEmpty();
}

// The inputs, made from one question file; false when one is not made or
// does not convert every question.
bool makeInputs() {
    // These same texts feed both the run file and the questions of the two handmade documents, so
    // all inputs hold the same questions and their times can be compared.
    const std::vector<QString> texts = bench::runTexts(questionCount);
    const QString tst = folder->filePath(QStringLiteral("run.tst"));
    if (!bench::writeRunFile(tst, texts)) {
        return false;
    }
    using tstconv::Format;
    // The first four inputs are written by the converter itself from the run file.
    const std::vector<std::pair<Input, Format>> written = {
        {{"GIFT", folder->filePath(QStringLiteral("run.gift")), Format::Gift, 2}, Format::Gift},
        {{".xlsx", folder->filePath(QStringLiteral("run.xlsx")), Format::Xlsx, 1}, Format::Xlsx},
        {{".ods", folder->filePath(QStringLiteral("run.ods")), Format::Ods, 1}, Format::Ods},
        {{".csv", folder->filePath(QStringLiteral("run.csv")), Format::Csv, 1}, Format::Csv},
    };
    for (const auto& [input, format] : written) {
        tstconv::ConvertOptions options;
        options.input = tst;
        options.output = input.path;
        options.from = Format::Tst;
        options.to = format;
        // Only the writing is checked here; whether the file reads back without a report is
        // checked for all inputs at the end.
        if (!tstconv::convert(options).written) {
            return false;
        }
        inputs.push_back(input);
    }
    const std::vector<questionfile::Question> questions = bench::runQuestions(texts);
    const Input word{".docx", folder->filePath(QStringLiteral("run.docx")), Format::Docx, 1};
    const Input writer{".odt", folder->filePath(QStringLiteral("run.odt")), Format::Odt, 1};
    if (!writeFile(word.path, wordDocument(questions, texts)) ||
        !writeFile(writer.path, writerDocument(questions, texts))) {
        return false;
    }
    inputs.push_back(word);
    inputs.push_back(writer);
    // An untimed trial of each input, so that a format that loses questions stops the program
    // instead of yielding a time for less work.
    for (const Input& input : inputs) {
        if (!convertOnce(input, folder->filePath(QStringLiteral("check.tst")))) {
            std::fprintf(stderr, "%s does not convert every question\n", input.name.c_str());
            return false;
        }
    }
    return true;
}

void officeBenchmark(benchmark::State& state) {
    bench::RoundTimer timer;
    std::string error;
    std::vector<bench::RoundTimer::Part> parts;
    for (const Input& input : inputs) {
        parts.push_back({input.name, [&input, &error] {
                             const QString out = folder->filePath(QStringLiteral("out.tst"));
                             // Removed before the clock starts, so each timed conversion begins
                             // without an output file and the removal is not measured.
                             QFile::remove(out);
                             const auto start = std::chrono::steady_clock::now();
                             const bool ok = convertOnce(input, out);
                             const double taken = std::chrono::duration<double>(
                                                      std::chrono::steady_clock::now() - start)
                                                      .count();
                             // A part can only return its time, so a failure travels through this
                             // string, which the loop below looks at after the round.
                             if (!ok) {
                                 error = input.name + " did not convert every question";
                             }
                             return taken;
                         }});
    }
    for (auto _ : state) {
        state.SetIterationTime(timer.round(parts));
        if (!error.empty()) {
            // SkipWithError only marks the run as failed; leaving the loop is up to the caller.
            state.SkipWithError(error.c_str());
            break;
        }
    }
    timer.setCounters(state);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    // The directory is made beside the program, with the X's replaced by random letters. Finding
    // that path needs the application object, hence the setup first.
    folder = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/office-XXXXXX"));
    if (!makeInputs()) {
        std::fprintf(stderr, "the inputs cannot be made\n");
        return 2;
    }
    const std::string name = "Office/" + std::to_string(questionCount);
    bench::addRounds(name, officeBenchmark, repetitions);
    return bench::runAndReport(
        "tstconv convert of " + std::to_string(questionCount) +
            " questions into a question file, median of " + std::to_string(repetitions) +
            " conversions each, against the same questions from GIFT",
        [&name](bench::FigureTable& table, const bench::SampleCollector& collector) {
            // Without a run there are no counters to read, so the table gets no rows.
            if (!collector.ran(name)) {
                return;
            }
            for (const Input& input : inputs) {
                // GIFT is the base of every ratio and has no row of its own; its time appears in
                // the other rows.
                if (input.name == "GIFT") {
                    continue;
                }
                const bench::Spread ratio = collector.ratio(name, input.name, "GIFT");
                table.add(input.name + " to .tst, " + std::to_string(questionCount) + " questions",
                          bench::ratioText(ratio),
                          bench::millisecondsText(collector.counter(name, input.name)) +
                              " against GIFT's " +
                              bench::millisecondsText(collector.counter(name, "GIFT")),
                          "<= " + bench::ratioText(goal), ratio.median <= goal);
            }
        });
}
