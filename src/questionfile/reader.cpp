/*
 * Turns the bytes of a question file into questions and a list of problems. The encoding is judged
 * first, over all the bytes, since it decides how lines are decoded. The bytes are then split into
 * lines, and each goes to the handler that the current expectation selects, which also settles
 * what the next line is read as. A record that ends unbroken goes to the caller's function at
 * once; a broken one is dropped, and reading resumes after a line that can end a record. Faults
 * that many lines share are counted on the way and reported after the last line.
 */
#include "reader.h"

#include "questionfile/codepage.h"
#include "questionfile/recordlines.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace questionfile {
namespace {

// Line numbers are ints in a problem; a file of more lines is no question file.
constexpr qsizetype mostLines = std::numeric_limits<int>::max() - 1;

// Also sizes optionLines_: scoreLine() asks for another option's text only below this number, so
// optionText() can store without a bounds check.
constexpr int mostOptions = 6;

// The line ends that are not CR LF: each kind is reported once, at its first
// line, with the number of lines more that have it.
struct LineEndFaults {
    // Each count includes the first such line, and a first-line field holds a line number only
    // once its count is above 0.
    qsizetype lfAlone = 0;
    qsizetype firstLfAlone = 0;
    qsizetype crAlone = 0;
    qsizetype firstCrAlone = 0;
    // A file that ends in a lone CR does not set this: its last line counts under crAlone instead.
    bool lastUnended = false;
};

// Clamps, so a number too large for int shows as the largest int and not as a wrapped, perhaps
// negative one.
int lineNumber(qsizetype number) {
    return static_cast<int>(std::min<qsizetype>(number, std::numeric_limits<int>::max()));
}

// A fault that lines share: said once, at its first line, with how many more lines have it.
QString withMore(const QString& message, qsizetype more) {
    // The count leaves out the first line: five such lines come here as 4, a single one as 0,
    // which gives the plain message. translate() fills in %n, and arg() then puts the message at
    // %1.
    const int lines = lineNumber(more);
    return lines == 0 ? message
                      : QCoreApplication::translate("questionfile", "%1 (and on %n more line(s))",
                                                    nullptr, lines)
                            .arg(message);
}

// Whether the line ends a record in any reading of it: a score line, in its
// written form or not, that begins with ".".
bool endsRecord(QByteArrayView line) { return line.startsWith('.') && looksLikeScoreLine(line); }

// Holds the state of one reading, and read() moves the result out, so an object serves once.
// Between records inRecord_ is false and expect_ is questionLine.
class Reader {
public:
    // Neither argument is copied: the bytes and the function must outlive the call of read().
    Reader(QByteArrayView bytes, const TakeQuestion& take) : bytes_(bytes), take_(take) {}

    ReadResult read() {
        // Has to run before readLines(), which works on body_ and, through checkBytes() and
        // text(), on firstHigh_ and utf8_.
        checkEncoding();
        // Tests body_ and not bytes_, so a file of nothing but the UTF-8 mark counts as empty too.
        if (body_.isEmpty()) {
            listAlways(0, true,
                       QCoreApplication::translate(
                           "questionfile",
                           "the file is empty; a question file holds at least one question"));
            return std::move(result_);
        }
        readLines();
        // Runs while expect_ and inRecord_ still tell where the last line left the record.
        endOfFile();
        reportLineEnds();
        std::stable_sort(
            result_.problems.begin(), result_.problems.end(),
            [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
        // result_ is a member, so a plain return would copy it with its whole list of problems.
        return std::move(result_);
    }

private:
    // What the next line of the file is, as the window writes it.
    enum class Expect : std::uint8_t {
        questionLine,  // a line of a question's text, or its picture marker
        picturePath,   // after "./"
        optionText,
        scoreLine,
        recordEnd,  // after an error: the lines up to the next that ends a record
    };

    // ---- Lines ---------------------------------------------------------------

    // Splits at CR LF, and also at a lone LF or a lone CR, which are faults.
    void readLines() {
        const char* data = body_.data();
        const qsizetype size = body_.size();
        qsizetype start = 0;
        while (start < size) {
            // Checked before the count goes up, so line_ never passes mostLines. Questions handed
            // over before this point stay handed over.
            if (line_ == mostLines) {
                listAlways(0, true,
                           QCoreApplication::translate("questionfile",
                                                       "the file has more than %1 lines: it is "
                                                       "no question file")
                               .arg(mostLines));
                return;
            }
            ++line_;
            // For "a\rb\r\n" the first round finds the LF at 4, sets contentEnd to 3 and meets the
            // CR at 1: the line is "a" and the next start is 2. The second round finds no CR
            // before 3, so "b" ends in a proper CR LF.
            const void* lf = std::memchr(data + start, '\n', static_cast<size_t>(size - start));
            const qsizetype lineFeed = lf ? static_cast<const char*>(lf) - data : size;
            // A CR right before the LF belongs to the line end; any other one ends a line itself.
            const qsizetype contentEnd =
                lineFeed < size && lineFeed > start && data[lineFeed - 1] == '\r' ? lineFeed - 1
                                                                                  : lineFeed;
            const void* cr =
                std::memchr(data + start, '\r', static_cast<size_t>(contentEnd - start));
            qsizetype end = contentEnd;
            // Without an LF this is size + 1, which ends the loop just as size would.
            qsizetype next = lineFeed + 1;
            if (cr) {
                end = static_cast<const char*>(cr) - data;
                next = end + 1;
                if (lineEnds_.crAlone++ == 0) {
                    lineEnds_.firstCrAlone = line_;
                }
            } else if (lineFeed == size) {
                lineEnds_.lastUnended = true;
            } else if (contentEnd == lineFeed && lineEnds_.lfAlone++ == 0) {
                // contentEnd equals lineFeed only where no CR stands before the LF; && keeps the
                // count from going up for other lines.
                lineEnds_.firstLfAlone = line_;
            }
            const QByteArrayView line = body_.sliced(start, end - start);
            checkBytes(line, start);
            take(line);
            start = next;
        }
    }

    // ---- The bytes -----------------------------------------------------------

    // A byte-order mark, text in UTF-8, or a byte that Windows-1251 lacks.
    void checkEncoding() {
        body_ = bytes_;
        if (bytes_.startsWith("\xEF\xBB\xBF")) {
            listAlways(1, true,
                       QCoreApplication::translate(
                           "questionfile",
                           "the file begins with a byte-order mark: it was saved as UTF-8 text, "
                           "not in Windows-1251"));
            // The offsets used later count from after the mark. Its bytes are beyond ASCII
            // themselves and would otherwise be found as the first letter.
            body_ = bytes_.sliced(3);
        } else if (bytes_.startsWith("\xFF\xFE") || bytes_.startsWith("\xFE\xFF")) {
            listAlways(1, true,
                       QCoreApplication::translate(
                           "questionfile",
                           "the file begins with a byte-order mark: it was saved as UTF-16 text, "
                           "not in Windows-1251"));
        }
        // Pure ASCII reads the same in both encodings, so without a high byte firstHigh_ stays -1
        // and utf8_ false. With one, the whole body must be valid UTF-8 to be taken as such.
        const auto high = std::find_if(body_.begin(), body_.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        if (high != body_.end()) {
            firstHigh_ = high - body_.begin();
            utf8_ = body_.isValidUtf8();
        }
    }

    // The line of the first letter of UTF-8 text; every line holding 0x98 otherwise.
    void checkBytes(QByteArrayView line, qsizetype offset) {
        if (utf8_) {
            // The offset is the line's start in body_: a line of 5 bytes at offset 10 covers 10 to
            // 14. No two lines cover the same byte, so this is listed once.
            if (firstHigh_ >= offset && firstHigh_ < offset + line.size()) {
                listAlways(lineNumber(line_), true,
                           QCoreApplication::translate(
                               "questionfile",
                               "the file is UTF-8 text, not Windows-1251 (was it saved from a "
                               "text editor?): the testing program would show its letters "
                               "garbled"));
            }
            return;
        }
        // The test of firstHigh_ spares a pure ASCII file the search through each line.
        if (firstHigh_ >= 0 && line.contains('\x98') && unheldLines_++ == 0) {
            firstUnheld_ = line_;
        }
    }

    void reportLineEnds() {
        if (unheldLines_ > 0) {
            listAlways(
                lineNumber(firstUnheld_), true,
                withMore(QCoreApplication::translate(
                             "questionfile", "byte 0x98, which has no character in Windows-1251"),
                         unheldLines_ - 1));
        }
        if (lineEnds_.lfAlone > 0) {
            listAlways(lineNumber(lineEnds_.firstLfAlone), true,
                       withMore(QCoreApplication::translate(
                                    "questionfile", "the line ends with LF alone, not CR LF"),
                                lineEnds_.lfAlone - 1));
        }
        if (lineEnds_.crAlone > 0) {
            listAlways(lineNumber(lineEnds_.firstCrAlone), true,
                       withMore(QCoreApplication::translate(
                                    "questionfile", "the line ends with CR alone, not CR LF"),
                                lineEnds_.crAlone - 1));
        }
        // line_ still holds the number of the last line read.
        if (lineEnds_.lastUnended) {
            listAlways(
                lineNumber(line_), true,
                QCoreApplication::translate("questionfile", "the last line is not ended by CR LF"));
        }
    }

    // UTF-8 text is an error for the file, yet it is decoded as UTF-8, so that messages quote its
    // letters readably.
    QString text(QByteArrayView line) const {
        return utf8_ ? QString::fromUtf8(line) : codepage::decodeReplacing(line);
    }

    // ---- Records -------------------------------------------------------------

    void take(QByteArrayView line) {
        // A handler chooses the reader of the next line by setting expect_; one that leaves it
        // alone, as questionLine() does for ordinary text, gets the next line as well.
        switch (expect_) {
            case Expect::questionLine:
                questionLine(line);
                return;
            case Expect::picturePath:
                picturePath(line);
                return;
            case Expect::optionText:
                optionText(line);
                return;
            case Expect::scoreLine:
                scoreLine(line);
                return;
            case Expect::recordEnd:
                skip(line);
                return;
        }
    }

    void questionLine(QByteArrayView line) {
        // A record is started by its first line and not by the end of the one before, so a file
        // that stops right after a record leaves none open.
        if (!inRecord_) {
            startRecord();
        }
        if (isPictureMarker(line)) {
            marker_ = line_;
            markerText_ = QString::fromLatin1(line);
            // The length tells the two markers apart: "./" has two bytes, "." has one.
            expect_ = line.size() == 2 ? Expect::picturePath : Expect::optionText;
            return;
        }
        // Only the exact written form counts here: ",5" is an error, while ", 5" stays a line of
        // the text.
        if (readScoreLine(line)) {
            // No window writes such a line unless the author typed it; read line by line, the
            // file has lost a marker or a score line above it more likely.
            error(line_,
                  QCoreApplication::translate(
                      "questionfile",
                      "the line \"%1\" among the lines of a question's text is a score line: a "
                      "picture marker (\".\" or \"./\") or a score line is probably missing "
                      "above it")
                      .arg(text(line)));
            // A line such as ".5" ends the broken record itself; after ",5" the lines are skipped
            // until one that does.
            brokenUntilRecordEnd(line);
            return;
        }
        onlyEmpty_ = onlyEmpty_ && line.isEmpty();
        question_.lines += text(line);
    }

    void picturePath(QByteArrayView line) {
        question_.picture = text(line);
        // The picture dialog gives a file's path, never "." or "./": the "./" before it was
        // more likely the last line of the question's text, and this the marker.
        if (isPictureMarker(line)) {
            cutShort(QCoreApplication::translate(
                         "questionfile",
                         "line %1, \"%2\", is then read as the picture's path, which "
                         "names no file")
                         .arg(lineNumber(line_))
                         .arg(question_.picture));
            // A marker has no digits and so cannot end a record: skipping starts with the next
            // line.
            brokenUntilRecordEnd(line);
            return;
        }
        // The question would be written back without its picture marker.
        if (question_.picture.isEmpty()) {
            // broken_ is left as it is, so the options are still read and this error alone does
            // not keep the question from being handed over.
            error(line_, QCoreApplication::translate("questionfile",
                                                     "the picture's path of question %1 is empty")
                             .arg(questionNumber()));
        }
        expect_ = Expect::optionText;
    }

    void optionText(QByteArrayView line) {
        // Only the line in the first option's place is noted: a marker there hints that the one
        // before it was text. Later options may have "." as their text without any such doubt.
        if (question_.options.empty()) {
            markerAfterMarker_ = markerAfterMarker_ || isPictureMarker(line);
        }
        question_.options.push_back({text(line), 0});
        optionLines_[question_.options.size() - 1] = line_;
        expect_ = Expect::scoreLine;
    }

    void scoreLine(QByteArrayView line) {
        const auto option = static_cast<int>(question_.options.size());
        // The loose test comes first. A line like ",+1" is a fault in itself but keeps texts and
        // scores alternating, so reading goes on in step; a line like "abc" breaks the alternation
        // and fails the record.
        if (!looksLikeScoreLine(line)) {
            // line_ - 1 is the line of the option's text, as optionText() took the line just
            // before this one.
            fail(line, QCoreApplication::translate(
                           "questionfile",
                           "a score line (\",\" or \".\" and a whole number) was expected after "
                           "the text of option %1 on line %2, not \"%3\"")
                           .arg(option)
                           .arg(lineNumber(line_ - 1))
                           .arg(text(line)));
            return;
        }
        const std::optional<Score> score = readScoreLine(line);
        if (score) {
            question_.options.back().score = score->score;
        } else {
            // The question will not be taken, but the record is read on as usual, so that its
            // later faults are listed too.
            broken_ = true;
            error(line_, QCoreApplication::translate("questionfile", "\"%1\" is no score line: %2")
                             .arg(text(line), scoreLineFault(line)));
        }
        if (line.startsWith(',')) {
            if (option < mostOptions) {
                expect_ = Expect::optionText;
                return;
            }
            error(line_, QCoreApplication::translate(
                             "questionfile",
                             "a question has at most 6 options: the score line of option 6 "
                             "begins with \".\", not \",\""));
            // This line begins with "," and so cannot end the record: what follows is skipped up
            // to a line that can.
            brokenUntilRecordEnd(line);
            return;
        }
        if (option < 2) {
            broken_ = true;
            error(line_, QCoreApplication::translate(
                             "questionfile",
                             "the question ends after its first option, as this score line "
                             "begins with \".\"; a question has 2 to 6 options"));
        }
        // A broken record is closed here too, so that the next line begins a new one.
        endRecord();
    }

    // Reading fails at line: nothing of this record is taken. Where it fails
    // at the first option's score line and a line "." or "./" stands after the
    // marker, the marker was more likely a line of the question's text, which
    // ended it there: that is said at the marker, once the record's end shows it.
    void fail(QByteArrayView line, const QString& message) {
        broken_ = true;
        markerAfterMarker_ = markerAfterMarker_ || isPictureMarker(line);
        failure_ = {lineNumber(line_), message};
        failedAtFirstScore_ = question_.options.size() == 1;
        expect_ = Expect::recordEnd;
    }

    // For errors already listed, unlike those of fail(), which are held back. The faulty line
    // itself is tested too, or a record ending on it would take the next record down with it.
    void brokenUntilRecordEnd(QByteArrayView line) {
        broken_ = true;
        if (endsRecord(line)) {
            endRecord();
        } else {
            expect_ = Expect::recordEnd;
        }
    }

    // The part a skipped line plays is unknown, so an option's text such as ".5" also ends the
    // record here.
    void skip(QByteArrayView line) {
        markerAfterMarker_ = markerAfterMarker_ || isPictureMarker(line);
        if (endsRecord(line)) {
            endRecord();
        }
    }

    void reportFailure() {
        if (!failure_) {
            return;
        }
        // Both signs are needed to blame the marker; a failure after a later option is given at
        // its own line.
        if (failedAtFirstScore_ && markerAfterMarker_) {
            cutShort(
                QCoreApplication::translate("questionfile", "reading then fails at line %1: %2")
                    .arg(failure_->line)
                    .arg(failure_->message));
        } else {
            error(failure_->line, failure_->message);
        }
        // startRecord() does not clear this, so a failure left here would be reported again with
        // the next record.
        failure_.reset();
    }

    // The error at a marker that was more likely a line of the question's text.
    void cutShort(const QString& then) {
        // Both callers run only after the record's marker was read, so marker_ and markerText_
        // belong to this record.
        error(marker_,
              QCoreApplication::translate(
                  "questionfile",
                  "the question's text ends here, at a line \"%1\"; if the \"%1\" is meant "
                  "as a line of the question, the file cannot hold it (%2)")
                  .arg(markerText_, then));
    }

    // marker_, markerText_ and optionLines_ need no reset, because each record writes them before
    // it reads them.
    void startRecord() {
        inRecord_ = true;
        first_ = line_;
        question_ = {};
        broken_ = false;
        onlyEmpty_ = true;
        markerAfterMarker_ = false;
        failedAtFirstScore_ = false;
    }

    void endRecord() {
        reportFailure();
        if (!broken_) {
            takeQuestion();
        }
        inRecord_ = false;
        expect_ = Expect::questionLine;
    }

    // Counts only questions handed over: after two taken and one broken, the next is question 3.
    // Messages thus number questions as the caller receives them.
    int questionNumber() const { return static_cast<int>(taken_) + 1; }

    void takeQuestion() {
        const int number = questionNumber();
        const int first = lineNumber(first_);
        if (!question_.lines.isEmpty() && question_.lines.front().isEmpty()) {
            warning(first, QCoreApplication::translate(
                               "questionfile",
                               "the text of question %1 begins with an empty line; an empty line "
                               "between two questions is read as the first line of the next one")
                               .arg(number));
        }
        for (std::size_t k = 0; k < question_.options.size(); ++k) {
            if (question_.options[k].text.isEmpty()) {
                warning(lineNumber(optionLines_[k]),
                        QCoreApplication::translate("questionfile",
                                                    "option %1 of question %2 has no text")
                            .arg(k + 1)
                            .arg(number));
            }
        }
        // The warnings read question_ and use the number from before the count goes up, so they
        // precede both the increment and the move.
        warnOfScores(number, first);
        ++taken_;
        take_(std::move(question_), first);
        // A moved-from question has unspecified contents; this puts it back into a known state.
        question_ = {};
    }

    void warnOfScores(int number, int line) {
        qint32 top = std::numeric_limits<qint32>::min();
        for (const Option& option : question_.options) {
            top = std::max(top, option.score);
        }
        // Scores 0 and -1 give top 0 and end here, so options sharing a top score that is not
        // positive get one warning and not two.
        if (top <= 0) {
            warning(line, QCoreApplication::translate(
                              "questionfile", "question %1 has no option with a positive score")
                              .arg(number));
            return;
        }
        // For scores 3, 1, 3 the top is 3 and this collects "1" and "3", the options' 1-based
        // numbers.
        QStringList sharing;
        for (std::size_t k = 0; k < question_.options.size(); ++k) {
            if (question_.options[k].score == top) {
                sharing += QString::number(k + 1);
            }
        }
        if (sharing.size() > 1) {
            warning(line, QCoreApplication::translate(
                              "questionfile", "options %1 of question %2 share the top score %3")
                              .arg(sharing.join(QStringLiteral(", ")))
                              .arg(number)
                              .arg(top));
        }
    }

    // Where the file ends before the record it began.
    void endOfFile() {
        const int last = lineNumber(line_);
        switch (expect_) {
            case Expect::questionLine:
                if (!inRecord_) {
                    return;
                }
                if (onlyEmpty_ && taken_ > 0) {
                    const int emptyLines = lineNumber(line_ - first_ + 1);
                    error(lineNumber(first_),
                          QCoreApplication::translate(
                              "questionfile",
                              "the file ends with %n empty line(s) after its last question, "
                              "which the testing program would read as the start of another",
                              nullptr, emptyLines));
                    return;
                }
                // A file of empty lines alone also comes here, as no question was taken before
                // them.
                error(lineNumber(first_),
                      QCoreApplication::translate(
                          "questionfile",
                          "the question that begins here has no picture marker (\".\" or \"./\") "
                          "followed by its options and their score lines"));
                return;
            case Expect::picturePath:
                error(last, QCoreApplication::translate(
                                "questionfile",
                                "the file ends after the picture marker \"./\", where the "
                                "picture's path was expected"));
                return;
            case Expect::optionText:
                // Without options the line before was the marker or the picture's path; otherwise
                // it was a score line beginning with ",".
                error(last, question_.options.empty()
                                ? QCoreApplication::translate(
                                      "questionfile",
                                      "the file ends after the picture marker, where the text of "
                                      "option 1 was expected")
                                : QCoreApplication::translate(
                                      "questionfile",
                                      "the file ends after a score line, where another option's "
                                      "text was expected"));
                return;
            case Expect::scoreLine:
                error(last, QCoreApplication::translate("questionfile",
                                                        "the file ends after an option's text, "
                                                        "where its score line was expected"));
                return;
            case Expect::recordEnd:
                // No line ended the record, so a held failure is listed now. If the record broke
                // in another way, its error is already listed and nothing is held.
                reportFailure();
                return;
        }
    }

    // ---- Problems ------------------------------------------------------------

    void error(qsizetype line, const QString& message) { problem(line, true, message); }
    void warning(qsizetype line, const QString& message) { problem(line, false, message); }

    // The cap applies in the order of finding, before the sort, so the listed problems are not
    // necessarily those of the earliest lines.
    void problem(qsizetype line, bool isError, const QString& message) {
        if (static_cast<qsizetype>(result_.problems.size()) < mostListedProblems) {
            result_.problems.push_back({lineNumber(line), isError, message});
        } else {
            (isError ? result_.unlistedErrors : result_.unlistedWarnings) += 1;
        }
    }

    // A problem of the whole file, which its few kinds keep short.
    void listAlways(int line, bool isError, const QString& message) {
        // Passes over the cap, so the list can grow slightly beyond mostListedProblems; each kind
        // is listed at most once per file.
        result_.problems.push_back({line, isError, message});
    }

    const QByteArrayView bytes_;
    const TakeQuestion& take_;
    // The bytes without a UTF-8 mark; firstHigh_ and the offsets of lines count from its start.
    QByteArrayView body_;
    qsizetype line_ = 0;  // the number of the line being read, 1-based
    LineEndFaults lineEnds_;
    qsizetype firstHigh_ = -1;  // the offset of the first byte beyond ASCII
    bool utf8_ = false;
    qsizetype unheldLines_ = 0;
    qsizetype firstUnheld_ = 0;

    Expect expect_ = Expect::questionLine;
    bool inRecord_ = false;
    Question question_;
    qsizetype first_ = 0;   // the record's first line
    qsizetype marker_ = 0;  // its picture marker's line
    QString markerText_;
    std::array<qsizetype, mostOptions> optionLines_{};
    bool broken_ = false;             // an error in the record: it is not taken
    bool onlyEmpty_ = true;           // the record's question lines so far are all empty
    bool markerAfterMarker_ = false;  // a line "." or "./" after the marker
    // Means something only together with failure_; fail() sets both.
    bool failedAtFirstScore_ = false;
    struct Failure {
        int line = 0;
        QString message;
    };
    // Set by fail() and held until reportFailure(), because the line to blame is known only at the
    // record's end.
    std::optional<Failure> failure_;
    qsizetype taken_ = 0;
    ReadResult result_;
};

}  // namespace

bool ReadResult::hasErrors() const {
    // Errors beyond the cap count too, or a file whose list was filled by warnings could pass as
    // free of errors.
    return unlistedErrors > 0 || std::any_of(problems.begin(), problems.end(),
                                             [](const FileProblem& p) { return p.error; });
}

ReadResult readQuestionFile(QByteArrayView bytes, const TakeQuestion& take) {
    return Reader(bytes, take).read();
}

ReadResult readQuestionFile(const QByteArray& bytes) {
    std::vector<Question> questions;
    std::vector<int> firstLines;
    // The two vectors grow together, so firstLines[i] belongs to questions[i].
    ReadResult result = readQuestionFile(QByteArrayView(bytes), [&](Question&& q, int line) {
        questions.push_back(std::move(q));
        firstLines.push_back(line);
    });
    // The reading itself leaves these two members empty, so nothing is overwritten.
    result.questions = std::move(questions);
    result.firstLines = std::move(firstLines);
    return result;
}

}  // namespace questionfile
