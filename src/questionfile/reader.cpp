#include "reader.h"

#include "questionfile/codepage.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace questionfile {
namespace {

// ---- Lines ---------------------------------------------------------------

// One line of the file: where its bytes are, without its line end.
struct Line {
    qsizetype begin = 0;
    qsizetype size = 0;
};

// The line ends that are not CR LF: each kind is reported once, at its first
// line, with the number of lines more that have it.
struct LineEndFaults {
    int lfAlone = 0;
    int firstLfAlone = 0;
    int crAlone = 0;
    int firstCrAlone = 0;
    bool lastUnended = false;
    bool tooMany = false;  // more lines than any question file holds: not split further
};

// More lines than a question file of a million questions holds. The reader
// keeps some 40 bytes a line; a file of line ends alone would otherwise take
// twenty times its size.
constexpr qsizetype mostLines = 20 * 1000 * 1000;

// Splits at CR LF, and also at a lone LF or a lone CR, which are faults.
std::vector<Line> splitLines(QByteArrayView bytes, LineEndFaults* faults) {
    std::vector<Line> lines;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        if (static_cast<qsizetype>(lines.size()) == mostLines) {
            faults->tooMany = true;
            break;
        }
        const void* lf = std::memchr(data + start, '\n', static_cast<size_t>(size - start));
        const qsizetype lineFeed = lf ? static_cast<const char*>(lf) - data : size;
        // A CR right before the LF belongs to the line end; any other one ends a line itself.
        const qsizetype contentEnd =
            lineFeed < size && lineFeed > start && data[lineFeed - 1] == '\r' ? lineFeed - 1
                                                                              : lineFeed;
        const void* cr = std::memchr(data + start, '\r', static_cast<size_t>(contentEnd - start));
        const int number = static_cast<int>(lines.size()) + 1;
        if (cr) {
            const qsizetype at = static_cast<const char*>(cr) - data;
            lines.push_back({start, at - start});
            if (faults->crAlone++ == 0) {
                faults->firstCrAlone = number;
            }
            start = at + 1;
            continue;
        }
        lines.push_back({start, contentEnd - start});
        if (lineFeed == size) {
            faults->lastUnended = true;
        } else if (contentEnd == lineFeed && faults->lfAlone++ == 0) {
            faults->firstLfAlone = number;
        }
        start = lineFeed + 1;
    }
    return lines;
}

// ---- Kinds of line ---------------------------------------------------------

// What a line looks like: text only, a picture marker (D ".", P "./"), a score
// line of an option that is not the last (C) or of the last one (L), or a
// line that looks like a score line but is not one in its written form.
enum class Kind : std::uint8_t { Text, D, P, C, L, BadC, BadL };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The score of "0" or -?[1-9][0-9]* within 32 bits.
std::optional<qint32> score(QByteArrayView digits) {
    const bool negative = digits.startsWith('-');
    const QByteArrayView magnitude = negative ? digits.sliced(1) : digits;
    if (magnitude.isEmpty() || magnitude.size() > 10 ||
        (magnitude[0] == '0' && (negative || magnitude.size() > 1))) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : magnitude) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

// What follows the prefix of a line that a person meant as a score line: a
// whole number, perhaps with a sign, leading zeros or blanks.
bool looksLikeScore(QByteArrayView rest) {
    static const QRegularExpression number(QStringLiteral("^[ \\t]*[+-]?[ \\t]*[0-9]+[ \\t]*$"));
    return !rest.isEmpty() && number.match(QString::fromLatin1(rest)).hasMatch();
}

Kind kindOf(QByteArrayView line) {
    if (line.isEmpty() || (line[0] != '.' && line[0] != ',')) {
        return Kind::Text;
    }
    const bool last = line[0] == '.';
    if (last && line.size() == 1) {
        return Kind::D;
    }
    if (last && line.size() == 2 && line[1] == '/') {
        return Kind::P;
    }
    const QByteArrayView rest = line.sliced(1);
    if (score(rest)) {
        return last ? Kind::L : Kind::C;
    }
    if (looksLikeScore(rest)) {
        return last ? Kind::BadL : Kind::BadC;
    }
    return Kind::Text;
}

// Why a line that looks like a score line is not one.
QString scoreFault(QByteArrayView rest) {
    if (rest.contains(' ') || rest.contains('\t')) {
        return QCoreApplication::translate("questionfile", "a score line has no blanks");
    }
    if (rest.startsWith('+')) {
        return QCoreApplication::translate("questionfile", "a score has no \"+\"");
    }
    if (rest == "-0") {
        return QCoreApplication::translate("questionfile", "\"-0\" is no score; write 0");
    }
    const QByteArrayView magnitude = rest.startsWith('-') ? rest.sliced(1) : rest;
    if (magnitude.size() > 1 && magnitude[0] == '0') {
        return QCoreApplication::translate("questionfile", "a score has no leading zeros");
    }
    return QCoreApplication::translate(
        "questionfile", "the score is outside the 32-bit range, -2147483648 to 2147483647");
}

// ---- The best reading, backwards -------------------------------------------

// The cost of a reading: the errors it needs, then the lines of its texts
// that look like markers or score lines, as one number that orders by both.
using Cost = qint64;
constexpr Cost impossible = Cost{1} << 60;

// The grammar, with line kinds D ".", P "./", C "," + score, L "." + score and
// T any line:
//
//     file   := record+
//     record := T* (D | P path) (T C){1,5} T L
//
// where a path is any line but D and P (a folder is no picture).
// A strict reading takes it as it is. A lenient one, only to say what is
// wrong with a file that has no strict reading, also takes a score line in a
// wrong form as one and any number of options, each at the cost of an error.
//
// best[i] is the least cost of reading lines i.. as whole records (best[n] =
// 0, nothing left); inside a record, at a line that may still be question
// text, the least cost is
//     q(i)      = min(look(i) + q(i + 1), marker(i))
//     marker(i) = options(i + 1) for D, look(i + 1) + options(i + 2) for P
// and a record starts with question text, so best[i] = q(i). options(s) tries
// 2 to 6 options from s (any number in the lenient reading, through chain[],
// the least cost of options from s onwards without their count). Every step
// looks a fixed number of lines ahead: the pass is linear in the lines.
class Grammar {
public:
    Grammar(const std::vector<Kind>& kinds, bool lenient)
        : kinds_(kinds),
          n_(static_cast<qsizetype>(kinds.size())),
          lenient_(lenient),
          error_(static_cast<Cost>(kinds.size()) + 1),
          best_(static_cast<size_t>(n_ + 1)),
          chain_(lenient ? static_cast<size_t>(n_ + 2) : 0) {
        best_[static_cast<size_t>(n_)] = 0;
        if (lenient_) {
            chain_[static_cast<size_t>(n_)] = chain_[static_cast<size_t>(n_ + 1)] = impossible;
        }
        for (qsizetype i = n_ - 1; i >= 0; --i) {
            if (lenient_) {
                chain_[static_cast<size_t>(i)] = chainFrom(i);
            }
            best_[static_cast<size_t>(i)] = std::min(asText(i), marker(i));
        }
    }

    Cost best(qsizetype i) const { return best_[static_cast<size_t>(i)]; }
    Cost error() const { return error_; }

    // The cost of line i read as text: 1 when it looks like a marker or a score line.
    Cost look(qsizetype i) const {
        const Kind kind = kinds_[static_cast<size_t>(i)];
        return kind == Kind::D || kind == Kind::P || kind == Kind::C || kind == Kind::L ? 1 : 0;
    }

    // A picture's path names a file: never "." or "./", a folder. So a
    // question line "./" before the marker "." is no picture marker.
    bool isPath(qsizetype i) const {
        const Kind kind = kinds_[static_cast<size_t>(i)];
        return kind != Kind::D && kind != Kind::P;
    }

    // Line i as question text, the record going on.
    Cost asText(qsizetype i) const { return i + 1 < n_ ? add(look(i), best(i + 1)) : impossible; }

    // The picture marker at line i.
    Cost marker(qsizetype i) const {
        const Kind kind = kinds_[static_cast<size_t>(i)];
        if (kind == Kind::D) {
            return options(i + 1).cost;
        }
        if (kind == Kind::P && i + 1 < n_ && isPath(i + 1)) {
            return add(look(i + 1), options(i + 2).cost);
        }
        return impossible;
    }

    struct Options {
        Cost cost = impossible;
        int count = 0;        // of the cheapest; 0: none
        int ties = 0;         // counts as cheap as it
        int secondCount = 0;  // the next count as cheap
    };

    // The options from line s to the end of the record and the records after
    // it: the cheapest count of options, and whether another is as cheap. In
    // the lenient reading a count beyond 6 is 7.
    Options options(qsizetype s) const {
        Options found;
        Cost texts = 0;
        for (int k = 1; k <= 6; ++k) {
            const qsizetype text = s + 2 * (k - 1);
            const qsizetype scoreLine = text + 1;
            if (scoreLine >= n_) {
                break;
            }
            texts = add(texts, look(text));
            const Kind kind = kinds_[static_cast<size_t>(scoreLine)];
            if (kind == Kind::L || (lenient_ && kind == Kind::BadL)) {
                Cost cost = add(texts, best(scoreLine + 1));
                cost = add(cost, (kind == Kind::BadL ? error_ : 0) + (k < 2 ? error_ : 0));
                if (lenient_ || k >= 2) {
                    consider(&found, cost, k);
                }
            }
            const bool more = kind == Kind::C || (lenient_ && kind == Kind::BadC);
            if (!more) {
                break;
            }
            texts = add(texts, kind == Kind::BadC ? error_ : 0);
            // Beyond six options (lenient only), as many as the score lines go on.
            if (k == 6 && lenient_) {
                consider(&found, add(add(texts, error_), chain(scoreLine + 1)), 7);
            }
        }
        return found;
    }

    Cost chain(qsizetype s) const { return lenient_ ? chain_[static_cast<size_t>(s)] : impossible; }

private:
    static Cost add(Cost a, Cost b) { return std::min(a + b, impossible); }

    static void consider(Options* found, Cost cost, int count) {
        if (cost >= impossible) {
            return;
        }
        if (cost < found->cost) {
            *found = {cost, count, 1, 0};
        } else if (cost == found->cost) {
            if (found->ties++ == 1) {
                found->secondCount = count;
            }
        }
    }

    // Options from s, as many as there are, to the end of the record and on.
    Cost chainFrom(qsizetype s) const {
        if (s + 1 >= n_) {
            return impossible;
        }
        const Kind kind = kinds_[static_cast<size_t>(s + 1)];
        const Cost bad = kind == Kind::BadC || kind == Kind::BadL ? error_ : 0;
        if (kind == Kind::L || kind == Kind::BadL) {
            return add(look(s) + bad, best(s + 2));
        }
        if (kind == Kind::C || kind == Kind::BadC) {
            return add(look(s) + bad, chain(s + 2));
        }
        return impossible;
    }

    const std::vector<Kind>& kinds_;
    qsizetype n_;
    bool lenient_;
    Cost error_;
    std::vector<Cost> best_;
    std::vector<Cost> chain_;
};

// ---- Walking a reading forwards --------------------------------------------

// The lines of one record of a reading (0-based).
struct Shape {
    qsizetype first = 0;
    qsizetype marker = 0;  // the "." or "./" line
    bool picture = false;
    int options = 0;
    qsizetype last = 0;

    friend bool operator==(const Shape&, const Shape&) = default;
};

// Follows the cheapest choices from the first line. Where two choices are as
// cheap, the first is taken (the marker before one more question line, the
// fewer options before more), except at the choice numbered branch, where the
// second is; the number of the first such choice is kept in firstTie. Only
// for a grammar that reads the lines.
std::vector<Shape> walk(const Grammar& grammar, const std::vector<Kind>& kinds, qsizetype branch,
                        qsizetype* firstTie) {
    const auto n = static_cast<qsizetype>(kinds.size());
    std::vector<Shape> shapes;
    qsizetype choice = 0;
    // Whether to take the second of two choices.
    auto second = [&](bool tie) {
        if (!tie) {
            return false;
        }
        if (*firstTie < 0) {
            *firstTie = choice;
        }
        return choice++ == branch;
    };
    qsizetype i = 0;
    while (i < n) {
        Shape shape;
        shape.first = i;
        qsizetype m = i;
        while (true) {
            const Cost text = grammar.asText(m);
            const Cost marker = grammar.marker(m);
            const bool takeMarker = marker == text ? !second(true) : marker < text;
            if (takeMarker) {
                break;
            }
            ++m;
        }
        shape.marker = m;
        shape.picture = kinds[static_cast<size_t>(m)] == Kind::P;
        const qsizetype optionsStart = m + (shape.picture ? 2 : 1);
        const Grammar::Options options = grammar.options(optionsStart);
        int count = second(options.ties > 1) ? options.secondCount : options.count;
        qsizetype scoreLine = optionsStart + 2 * std::min(count, 6) - 1;
        if (count == 7) {
            // Beyond six (a lenient reading only), the options go on while score lines do.
            count = 6;
            qsizetype text = scoreLine + 1;
            while (true) {
                ++count;
                const Kind kind = kinds[static_cast<size_t>(text + 1)];
                if (kind == Kind::L || kind == Kind::BadL) {
                    break;
                }
                text += 2;
            }
            scoreLine = text + 1;
        }
        shape.options = count;
        shape.last = scoreLine;
        shapes.push_back(shape);
        i = scoreLine + 1;
    }
    return shapes;
}

}  // namespace

bool ReadResult::hasErrors() const {
    return ambiguous || std::any_of(problems.begin(), problems.end(),
                                    [](const FileProblem& p) { return p.error; });
}

namespace {

// ---- From lines to a result -------------------------------------------------

int lineNumber(qsizetype index) {
    return static_cast<int>(std::min<qsizetype>(index + 1, std::numeric_limits<int>::max()));
}

// A fault that lines share: said once, at its first line, with how many more lines have it.
QString withMore(const QString& message, int more) {
    return more == 0 ? message
                     : QCoreApplication::translate("questionfile", "%1 (and on %n more line(s))",
                                                   nullptr, more)
                           .arg(message);
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}

    ReadResult read() {
        checkEncoding();
        if (lineEnds_.tooMany) {
            problem(
                0, true,
                QCoreApplication::translate("questionfile",
                                            "the file has more than %1 lines: it is no question "
                                            "file")
                    .arg(mostLines));
            return std::move(result_);
        }
        if (lines_.empty()) {
            problem(0, true,
                    QCoreApplication::translate(
                        "questionfile",
                        "the file is empty; a question file holds at least one question"));
            return std::move(result_);
        }
        checkLineEnds();
        kinds_.reserve(lines_.size());
        for (const Line& line : lines_) {
            kinds_.push_back(kindOf(view(line)));
        }
        const Grammar strict(kinds_, false);
        if (strict.best(0) < impossible) {
            takeReading(strict);
        } else {
            explain();
        }
        std::stable_sort(
            result_.problems.begin(), result_.problems.end(),
            [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
        return std::move(result_);
    }

private:
    QByteArrayView view(const Line& line) const {
        return QByteArrayView(body_).sliced(line.begin, line.size);
    }
    QByteArrayView view(qsizetype i) const { return view(lines_[static_cast<size_t>(i)]); }
    Kind kind(qsizetype i) const { return kinds_[static_cast<size_t>(i)]; }
    qsizetype count() const { return static_cast<qsizetype>(lines_.size()); }

    QString text(qsizetype i) const {
        return utf8_ ? QString::fromUtf8(view(i)) : codepage::decodeReplacing(view(i));
    }

    void problem(int line, bool error, const QString& message) {
        result_.problems.push_back({line, error, message});
    }

    // A byte-order mark, text in UTF-8, or a byte that Windows-1251 lacks.
    void checkEncoding() {
        body_ = bytes_;
        if (bytes_.startsWith("\xEF\xBB\xBF")) {
            problem(1, true,
                    QCoreApplication::translate(
                        "questionfile",
                        "the file begins with a byte-order mark: it was saved as UTF-8 text, "
                        "not in Windows-1251"));
            body_ = bytes_.sliced(3);
        } else if (bytes_.startsWith("\xFF\xFE") || bytes_.startsWith("\xFE\xFF")) {
            problem(1, true,
                    QCoreApplication::translate(
                        "questionfile",
                        "the file begins with a byte-order mark: it was saved as UTF-16 text, "
                        "not in Windows-1251"));
        }
        lines_ = splitLines(body_, &lineEnds_);
        const auto high = std::find_if(body_.begin(), body_.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        if (high == body_.end()) {
            return;
        }
        if (QByteArrayView(body_).isValidUtf8()) {
            utf8_ = true;
            problem(lineOfByte(high - body_.begin()), true,
                    QCoreApplication::translate(
                        "questionfile",
                        "the file is UTF-8 text, not Windows-1251 (was it saved from a text "
                        "editor?): the testing program would show its letters garbled"));
            return;
        }
        int lines = 0;
        int first = 0;
        for (qsizetype i = 0; i < count(); ++i) {
            if (view(i).contains('\x98') && lines++ == 0) {
                first = lineNumber(i);
            }
        }
        if (lines > 0) {
            problem(
                first, true,
                withMore(QCoreApplication::translate(
                             "questionfile", "byte 0x98, which has no character in Windows-1251"),
                         lines - 1));
        }
    }

    int lineOfByte(qsizetype offset) const {
        const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                            [](qsizetype o, const Line& l) { return o < l.begin; });
        return lineNumber(after - lines_.begin() - 1);
    }

    void checkLineEnds() {
        if (lineEnds_.lfAlone > 0) {
            problem(lineEnds_.firstLfAlone, true,
                    withMore(QCoreApplication::translate("questionfile",
                                                         "the line ends with LF alone, not CR LF"),
                             lineEnds_.lfAlone - 1));
        }
        if (lineEnds_.crAlone > 0) {
            problem(lineEnds_.firstCrAlone, true,
                    withMore(QCoreApplication::translate("questionfile",
                                                         "the line ends with CR alone, not CR LF"),
                             lineEnds_.crAlone - 1));
        }
        if (lineEnds_.lastUnended) {
            problem(
                lineNumber(count() - 1), true,
                QCoreApplication::translate("questionfile", "the last line is not ended by CR LF"));
        }
    }

    // ---- A file that reads -------------------------------------------------

    void takeReading(const Grammar& grammar) {
        qsizetype firstTie = -1;
        const std::vector<Shape> shapes = walk(grammar, kinds_, -1, &firstTie);
        if (firstTie >= 0) {
            qsizetype unused = -1;
            reportAmbiguity(shapes, walk(grammar, kinds_, firstTie, &unused));
        }
        for (const Shape& shape : shapes) {
            takeQuestion(shape);
        }
    }

    void takeQuestion(const Shape& shape) {
        Question question;
        const int number = static_cast<int>(result_.questions.size()) + 1;
        for (qsizetype i = shape.first; i < shape.marker; ++i) {
            warnOfLookAlike(i, Role::question);
            question.lines += text(i);
        }
        qsizetype at = shape.marker + 1;
        if (shape.picture) {
            warnOfLookAlike(at, Role::path);
            question.picture = text(at++);
            // The question would be written back without its picture marker.
            if (question.picture.isEmpty()) {
                problem(lineNumber(at - 1), true,
                        QCoreApplication::translate("questionfile",
                                                    "the picture's path of question %1 is empty")
                            .arg(number));
            }
        }
        for (int k = 1; k <= shape.options; ++k, at += 2) {
            warnOfLookAlike(at, Role::option);
            Option option{text(at), *score(view(at + 1).sliced(1))};
            if (option.text.isEmpty()) {
                problem(lineNumber(at), false,
                        QCoreApplication::translate("questionfile",
                                                    "option %1 of question %2 has no text")
                            .arg(k)
                            .arg(number));
            }
            question.options.push_back(std::move(option));
        }
        warnOfScores(question, number, lineNumber(shape.first));
        result_.questions.push_back(std::move(question));
        result_.firstLines.push_back(lineNumber(shape.first));
    }

    // A line read as text though it looks like a marker or a score line: the
    // reading may not be the one meant, where a marker or a score is missing.
    enum class Role { question, path, option };

    static QString roleName(Role role) {
        switch (role) {
            case Role::question:
                return QCoreApplication::translate("questionfile", "a line of the question");
            case Role::path:
                return QCoreApplication::translate("questionfile", "the picture's path");
            case Role::option:
                break;
        }
        return QCoreApplication::translate("questionfile", "an option's text");
    }

    void warnOfLookAlike(qsizetype i, Role role) {
        QString like;
        switch (kind(i)) {
            case Kind::Text:
                return;
            case Kind::D:
                like = QCoreApplication::translate("questionfile", "the picture marker \".\"");
                break;
            case Kind::P:
                like = QCoreApplication::translate("questionfile", "the picture marker \"./\"");
                break;
            case Kind::C:
            case Kind::BadC:
                like = QCoreApplication::translate("questionfile", "the score line of an option");
                break;
            case Kind::L:
            case Kind::BadL:
                like = QCoreApplication::translate("questionfile",
                                                   "the score line of a question's last option");
                break;
        }
        problem(lineNumber(i), false,
                QCoreApplication::translate("questionfile", "read as %1, though it looks like %2")
                    .arg(roleName(role), like));
    }

    void warnOfScores(const Question& question, int number, int line) {
        qint32 top = std::numeric_limits<qint32>::min();
        for (const Option& option : question.options) {
            top = std::max(top, option.score);
        }
        if (top <= 0) {
            problem(line, false,
                    QCoreApplication::translate("questionfile",
                                                "question %1 has no option with a positive score")
                        .arg(number));
            return;
        }
        QStringList sharing;
        for (std::size_t k = 0; k < question.options.size(); ++k) {
            if (question.options[k].score == top) {
                sharing += QString::number(k + 1);
            }
        }
        if (sharing.size() > 1) {
            problem(line, false,
                    QCoreApplication::translate("questionfile",
                                                "options %1 of question %2 share the top score %3")
                        .arg(sharing.join(QStringLiteral(", ")))
                        .arg(number)
                        .arg(top));
        }
    }

    static QString boundaries(const std::vector<Shape>& shapes, bool detailed) {
        QStringList records;
        for (const Shape& s : shapes) {
            QString record =
                QStringLiteral("%1-%2").arg(lineNumber(s.first)).arg(lineNumber(s.last));
            if (detailed) {
                record +=
                    QLatin1Char(' ') +
                    QCoreApplication::translate("questionfile", "(marker at line %1, %n option(s))",
                                                nullptr, s.options)
                        .arg(lineNumber(s.marker));
            }
            records += record;
        }
        return records.join(QStringLiteral(", "));
    }

    // Names the stretch of records where the two readings part, in both.
    void reportAmbiguity(const std::vector<Shape>& one, const std::vector<Shape>& other) {
        std::size_t a = 0;
        std::size_t b = 0;
        while (a < one.size() && b < other.size() && one[a] == other[b]) {
            ++a;
            ++b;
        }
        if (a == one.size() || b == other.size()) {
            return;  // not two readings: cannot happen, the walks part at a choice
        }
        // Both go on alike from the first line where both start a record.
        std::size_t aEnd = a;
        std::size_t bEnd = b;
        while (aEnd < one.size() && bEnd < other.size()) {
            const qsizetype nextA = one[aEnd].last + 1;
            const qsizetype nextB = other[bEnd].last + 1;
            if (nextA < nextB) {
                ++aEnd;
            } else if (nextB < nextA) {
                ++bEnd;
            } else {
                ++aEnd;
                ++bEnd;
                break;
            }
        }
        const std::vector<Shape> partA(one.begin() + static_cast<qsizetype>(a),
                                       one.begin() + static_cast<qsizetype>(aEnd));
        const std::vector<Shape> partB(other.begin() + static_cast<qsizetype>(b),
                                       other.begin() + static_cast<qsizetype>(bEnd));
        const bool sameBounds = boundaries(partA, false) == boundaries(partB, false);
        result_.ambiguous = true;
        result_.problems.push_back(
            {lineNumber(partA.front().first), true,
             QCoreApplication::translate(
                 "questionfile",
                 "lines %1 to %2 read in two ways equally well: as the questions at lines %3, "
                 "or as those at lines %4")
                 .arg(lineNumber(partA.front().first))
                 .arg(lineNumber(partA.back().last))
                 .arg(boundaries(partA, sameBounds), boundaries(partB, sameBounds)),
             true});
    }

    // ---- A file that does not read -----------------------------------------

    void explain() {
        const Grammar lenient(kinds_, true);
        if (lenient.best(0) < impossible) {
            qsizetype unused = -1;
            for (const Shape& shape : walk(lenient, kinds_, -1, &unused)) {
                explainRecord(shape);
            }
            return;
        }
        explainEnd();
    }

    // The errors that a lenient reading of a record needs.
    void explainRecord(const Shape& shape) {
        const qsizetype optionsStart = shape.marker + (shape.picture ? 2 : 1);
        if (shape.options < 2 || shape.options > 6) {
            problem(
                lineNumber(optionsStart), true,
                shape.options < 2
                    ? QCoreApplication::translate(
                          "questionfile", "the question has only one option; a question has 2 to 6")
                    : QCoreApplication::translate(
                          "questionfile", "the question has %1 options; a question has 2 to 6")
                          .arg(shape.options));
        }
        for (qsizetype line = optionsStart + 1; line <= shape.last; line += 2) {
            if (kind(line) == Kind::BadC || kind(line) == Kind::BadL) {
                problem(
                    lineNumber(line), true,
                    QCoreApplication::translate("questionfile", "\"%1\" is no score line: %2")
                        .arg(QString::fromLatin1(view(line)), scoreFault(view(line).sliced(1))));
            }
        }
    }

    bool scoreLike(qsizetype i) const {
        return kind(i) != Kind::Text && kind(i) != Kind::D && kind(i) != Kind::P;
    }
    bool lastScoreLike(qsizetype i) const { return kind(i) == Kind::L || kind(i) == Kind::BadL; }

    // Where a reading from the start stops, and what it expected there: the
    // questions that read whole, then lines that make none.
    void explainEnd() {
        const qsizetype n = count();
        std::vector<char> recordStart(static_cast<size_t>(n + 1), 0);
        std::vector<char> optionText(static_cast<size_t>(n + 1), 0);
        std::vector<char> scoreExpected(static_cast<size_t>(n + 1), 0);
        std::vector<char> pathExpected(static_cast<size_t>(n + 1), 0);
        recordStart[0] = 1;
        bool inQuestion = false;
        qsizetype lastStart = 0;
        qsizetype died = -1;  // the last line where a score line was expected and not found
        for (qsizetype i = 0; i < n; ++i) {
            const auto at = static_cast<size_t>(i);
            if (recordStart[at]) {
                inQuestion = true;
                lastStart = i;
            }
            if (inQuestion && kind(i) == Kind::D) {
                optionText[at + 1] = 1;
            }
            if (inQuestion && kind(i) == Kind::P) {
                pathExpected[at + 1] = 1;
            }
            if (pathExpected[at] && kind(i) != Kind::D && kind(i) != Kind::P) {
                optionText[at + 1] = 1;
            }
            if (optionText[at]) {
                scoreExpected[at + 1] = 1;
            }
            if (scoreExpected[at]) {
                if (lastScoreLike(i)) {
                    recordStart[at + 1] = 1;
                } else if (scoreLike(i)) {
                    optionText[at + 1] = 1;
                } else if (i >= lastStart) {
                    died = i;
                }
            }
        }
        const auto end = static_cast<size_t>(n);
        const int last = lineNumber(n - 1);
        QString message;
        int line = last;
        if (scoreExpected[end]) {
            message = QCoreApplication::translate(
                "questionfile",
                "the file ends after an option's text, where its score line was expected");
        } else if (optionText[end]) {
            message = QCoreApplication::translate(
                "questionfile",
                "the file ends after a score line, where another option's text was expected");
        } else if (pathExpected[end]) {
            message = QCoreApplication::translate(
                "questionfile",
                "the file ends after the picture marker \"./\", where the picture's path "
                "was expected");
        } else if (died >= lastStart && died >= 0) {
            line = lineNumber(died);
            message = QCoreApplication::translate(
                          "questionfile",
                          "a score line (\",\" or \".\" and a whole number) was expected after the "
                          "option's text on line %1, not \"%2\"")
                          .arg(lineNumber(died - 1))
                          .arg(text(died));
        } else {
            line = lineNumber(lastStart);
            message = QCoreApplication::translate(
                "questionfile",
                "the question that begins here has no picture marker (\".\" or \"./\") "
                "followed by its options and their score lines");
        }
        if (lastStart > 0) {
            message +=
                QLatin1Char(' ') + QCoreApplication::translate(
                                       "questionfile", "(the questions before line %1 read whole)")
                                       .arg(lineNumber(lastStart));
        }
        problem(line, true, message);
    }

    const QByteArray& bytes_;
    QByteArray body_;
    std::vector<Line> lines_;
    std::vector<Kind> kinds_;
    LineEndFaults lineEnds_;
    bool utf8_ = false;
    ReadResult result_;
};

}  // namespace

ReadResult readQuestionFile(const QByteArray& bytes) { return Reader(bytes).read(); }

std::vector<FileProblem> pictureProblems(const ReadResult& result, const QDir& folder) {
    std::vector<FileProblem> problems;
    static const QRegularExpression windowsPath(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    for (std::size_t q = 0; q < result.questions.size(); ++q) {
        const QString& picture = result.questions[q].picture;
        if (picture.isEmpty()) {
            continue;
        }
        const int line =
            result.firstLines[q] + static_cast<int>(result.questions[q].lines.size()) + 1;
        if (windowsPath.match(picture).hasMatch()) {
            problems.push_back({line, false,
                                QCoreApplication::translate(
                                    "questionfile",
                                    "the picture \"%1\" is named by a Windows path, which does not "
                                    "exist on this machine")
                                    .arg(picture)});
        } else if (!QFileInfo(folder, picture).isFile()) {
            problems.push_back(
                {line, false,
                 QCoreApplication::translate("questionfile",
                                             "the picture \"%1\" does not exist on this machine")
                     .arg(picture)});
        }
    }
    return problems;
}

}  // namespace questionfile
