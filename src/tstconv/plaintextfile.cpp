/*
 * Converts a question file to its plain-text form and back, and writes the result to the output
 * path. convertPlainText reads the input's bytes and branches on the source format, and the branch
 * taken fills the shared ConvertOutcome with either errors or the writer's result. On the way to a
 * question file, the parsed text is laid out into lines and read back in memory before the write.
 * On the way to text, the file must read without errors, and questions whose line layout would
 * change are reported. Both ways use the same pair of converters, which keep the questions' order,
 * so an index means the same question on either side.
 */
#include "plaintextfile.h"

#include "questionfile/codepage.h"
#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "tstconv/fieldlines.h"
#include "tstconv/inputfile.h"

#include <QCoreApplication>
#include <QSet>

namespace tstconv {
namespace {}  // namespace

// Also serves as the check that readPlainFile hands to the text parser. The whole text is tested
// first, and the walk over single characters runs just for a text that fails, to name what is at
// fault.
QString questionFileRefusal(QStringView text) {
    if (codepage::canHold(text) && !text.contains(u'\r') && !text.contains(u'\n')) {
        return QString();
    }
    QStringList named;
    QSet<char32_t> seen;
    // Walks whole code points, not UTF-16 units, so a character made of a surrogate pair is named
    // once, by its full number.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // The carriage return is tested apart because the code page can hold it while a line of a
        // record cannot. A character met before is skipped, so three of the same give one entry.
        if ((codepage::canHold(one) && c != U'\r') || seen.contains(c)) {
            continue;
        }
        seen.insert(c);
        // A control character or DEL would garble the message, so its quotes stay empty and the
        // number alone tells it: a carriage return gives "" (U+000D).
        const QString shown = c >= 0x20 && c != 0x7F ? one : QString();
        // The number is padded to at least four digits: 0xE9 becomes "e9", then "E9", then 00E9. A
        // longer one such as 1F600 is not cut.
        named << QStringLiteral("\"%1\" (U+%2)")
                     .arg(shown)
                     .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
    }
    return QCoreApplication::translate("plaintext", "a question file cannot hold %1")
        .arg(named.join(QStringLiteral(", ")));
}

std::vector<formats::PlainQuestion> plainQuestionsOf(
    const std::vector<questionfile::Question>& questions) {
    std::vector<QStringList> lines;
    lines.reserve(questions.size());
    for (const questionfile::Question& question : questions) {
        lines.push_back(question.lines);
    }
    // All the texts are asked for in one call, and the loop below pairs them by index, so lines
    // must hold one entry per question, in order, even for a question without lines.
    const std::vector<QString> texts = sharedFieldLines().textOfEach(lines);
    std::vector<formats::PlainQuestion> plain(questions.size());
    for (size_t i = 0; i < questions.size(); ++i) {
        plain[i].text = texts[i];
        plain[i].picture = questions[i].picture;
        for (const questionfile::Option& option : questions[i].options) {
            plain[i].options.push_back({option.text, option.score});
        }
    }
    return plain;
}

// The inverse of plainQuestionsOf, though not an exact one: paragraphs are broken into lines
// afresh, so lines broken elsewhere before do not return as they were. toPlainText compares the
// two to find such questions.
std::vector<questionfile::Question> questionsOfPlain(
    const std::vector<formats::PlainQuestion>& questions) {
    std::vector<QString> texts;
    texts.reserve(questions.size());
    for (const formats::PlainQuestion& question : questions) {
        texts.push_back(question.text);
    }
    const std::vector<QStringList> lines = sharedFieldLines().linesOfEach(texts);
    std::vector<questionfile::Question> made(questions.size());
    for (size_t i = 0; i < questions.size(); ++i) {
        made[i].lines = lines[i];
        made[i].picture = questions[i].picture;
        for (const formats::PlainOption& option : questions[i].options) {
            made[i].options.push_back({option.text, option.score});
        }
    }
    return made;
}

// Builds in memory the bytes that the questions' records would make, reads them with the ordinary
// reader and compares question by question.
std::optional<ReadBackProblem> readBackProblem(
    const std::vector<questionfile::Question>& questions) {
    QByteArray bytes;
    for (const questionfile::Question& question : questions) {
        for (const QString& line : questionfile::recordLines(question)) {
            // A line the code page cannot hold is the writer's to refuse.
            bytes += codepage::encode(line).value_or(QByteArray()) + "\r\n";
        }
    }
    const questionfile::ReadResult read = questionfile::readQuestionFile(bytes);
    // Counts the leading questions that came back equal. If the second of three is split in two by
    // the reader, the count stops at 1, the index of the question to blame.
    size_t first = 0;
    while (first < questions.size() && first < read.questions.size() &&
           read.questions[first] == questions[first]) {
        ++first;
    }
    // All three tests are needed: equal leading questions do not rule out a reader's error, or an
    // extra question after the last.
    if (!read.hasErrors() && first == questions.size() && read.questions.size() == first) {
        return std::nullopt;
    }
    // When all the questions match but the reader found more, first is one past the end, so it is
    // brought back to the last: 3 matched of 3 gives index 2. For an empty list the index is 0 and
    // names no question.
    return ReadBackProblem{
        std::min(first, questions.empty() ? 0 : questions.size() - 1),
        QCoreApplication::translate(
            "plaintext",
            "the question file would not read back as these questions: a line of this "
            "question's text or an option looks like a marker or a score line (\".\", \"./\", "
            "\",1\", \".1\") where the reader takes it for one; change that line")};
}

// The result holds either questions or errors, not both: one error leaves the questions empty, so
// a caller need test errors alone.
PlainFileReading readPlainFile(const QByteArray& bytes, const QString& path) {
    formats::PlainReading reading = formats::readPlainText(bytes, questionFileRefusal);
    PlainFileReading result;
    for (const formats::PlainError& error : reading.errors) {
        result.errors << QCoreApplication::translate("plaintext", "%1:%2: error: %3")
                             .arg(path)
                             .arg(error.line)
                             .arg(error.message);
    }
    // Reported just where parsing found no error, so that a text whose questions all failed is not
    // also called empty.
    if (reading.errors.empty() && reading.questions.empty()) {
        result.errors << QCoreApplication::translate("plaintext",
                                                     "%1: error: the text holds no question")
                             .arg(path);
    }
    if (result.errors.isEmpty()) {
        result.questions = std::move(reading.questions);
    }
    return result;
}

namespace {

// Each failure returns before the writer is called, so a text with errors leaves the output path
// untouched.
void fromPlainText(const ConvertOptions& options, const QByteArray& bytes,
                   ConvertOutcome& outcome) {
    const PlainFileReading reading = readPlainFile(bytes, options.input);
    if (!reading.errors.isEmpty()) {
        outcome.report = reading.errors;
        const auto errors = static_cast<int>(reading.errors.size());
        outcome.error =
            QCoreApplication::translate("plaintext", "%n error(s) in the text", nullptr, errors);
        return;
    }
    const std::vector<questionfile::Question> questions = questionsOfPlain(reading.questions);
    if (const std::optional<ReadBackProblem> problem = readBackProblem(questions)) {
        // The index found among the laid-out questions is used on the parsed ones, which alone
        // know their line in the text. It is in range because readPlainFile has already refused a
        // text without questions.
        outcome.report << QCoreApplication::translate("plaintext", "%1:%2: error: %3")
                              .arg(options.input)
                              .arg(reading.questions[problem->question].line)
                              .arg(problem->why);
        outcome.error =
            QCoreApplication::translate("plaintext", "%n error(s) in the text", nullptr, 1);
        return;
    }
    QStringList lines;
    QStringList untouchable{options.input};
    for (const questionfile::Question& question : questions) {
        lines += questionfile::recordLines(question);
        if (!question.picture.isEmpty()) {
            untouchable << question.picture;
        }
    }
    const questionfile::WriteResult result =
        questionfile::writeQuestionFile(options.output, lines, untouchable);
    outcome.error = result.error;
    outcome.written = result.ok;
}

// Refuses an unsound file outright, but a changed layout is just reported: the text is still
// written.
void toPlainText(const ConvertOptions& options, const QByteArray& bytes, ConvertOutcome& outcome) {
    const questionfile::ReadResult read = questionfile::readQuestionFile(bytes);
    if (read.hasErrors()) {
        // The single arg fills both places of %1, the name and the suggested command.
        outcome.error = QCoreApplication::translate(
                            "convert", "%1 is not a sound question file; tstconv check %1 says why")
                            .arg(options.input);
        return;
    }
    const std::vector<formats::PlainQuestion> plain = plainQuestionsOf(read.questions);
    // A question whose lines the window would have broken elsewhere comes
    // back laid out anew: it is named, so that nothing changes unsaid.
    const std::vector<questionfile::Question> back = questionsOfPlain(plain);
    // The comparison is by index: both conversions give one question for each they get, so back is
    // as long as read.questions.
    for (size_t i = 0; i < back.size(); ++i) {
        if (back[i].lines != read.questions[i].lines) {
            outcome.report << QCoreApplication::translate(
                                  "plaintext",
                                  "Question %1 (line %2): its lines are not as the window lays out "
                                  "its text; read back, the text is laid out anew")
                                  .arg(i + 1)
                                  .arg(read.firstLines[i]);
        }
    }
    const questionfile::WriteResult result = questionfile::writeFileBytes(
        options.output, formats::writePlainText(plain), {options.input});
    outcome.error = result.error;
    outcome.written = result.ok;
}

}  // namespace

// A failed read leaves its reason in outcome.error and neither branch runs. Any source format
// other than Tst is taken to be the text form.
ConvertOutcome convertPlainText(const ConvertOptions& options) {
    ConvertOutcome outcome;
    const std::optional<QByteArray> bytes = readInputFile(options.input, &outcome.error);
    if (bytes) {
        if (options.from == Format::Tst) {
            toPlainText(options, *bytes, outcome);
        } else {
            fromPlainText(options, *bytes, outcome);
        }
    }
    return outcome;
}

}  // namespace tstconv
