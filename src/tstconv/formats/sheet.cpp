/*
 * Collects a spreadsheet's cells into rows, reads those rows as quiz items and lays items out as a
 * sheet again. SheetBuilder takes the cells in row order and checks the limits as they come; take
 * then hands the rows over as a Sheet. itemsOfSheet finds the columns from a header row or,
 * without one, by letting the rows vote between two layouts, (a) with a score after each option
 * and (b) with one answer key after the options. The items are then made in parallel, one from
 * each row. A faulty header stops the whole reading, while a faulty row only marks its own item as
 * refused. Columns count from 0 and rows from 1 throughout.
 */
#include "sheet.h"

#include "tstconv/formats/answerkey.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace formats {

// Within a row the cells may come in any order of columns, but a row once left cannot be added to.
// False means that error is set and the cell was not stored. A cell put twice keeps the later
// text, though held_ counts both.
bool SheetBuilder::put(int row, int column, const QString& text, const NumberCell* number) {
    // Comes before the limits, so an empty cell far down the sheet is no error. It makes no row
    // either, so the numbers in rows_ can have gaps, and it does not clear a text put there
    // earlier.
    if (text.isEmpty()) {
        return true;
    }
    if (row < 1 || row > maxSheetRows) {
        error = QCoreApplication::translate("convert", "the sheet has more than %1 rows")
                    .arg(maxSheetRows);
        return false;
    }
    if (text.size() > maxCellChars) {
        error = QCoreApplication::translate("convert", "cell %1 holds more than %2 characters")
                    .arg(cellName(column, row))
                    .arg(maxCellChars);
        return false;
    }
    // Counts the characters of all cells together, since many cells within the limit for one could
    // still add up to a huge sheet.
    held_ += text.size();
    if (held_ > maxSheetChars) {
        error =
            QCoreApplication::translate("convert", "the sheet's cells hold more than %1 characters")
                .arg(maxSheetChars);
        return false;
    }
    // All columns out of range share this one cell, where the last text put stays.
    if (column < 0 || column >= maxSheetColumns) {
        // Far beyond both layouts: kept as one cell past the last column, so
        // that the question is refused rather than quietly shortened.
        column = maxSheetColumns;
    }
    // As the rows only ever rise, looking at the last one is enough: after rows 1 and 3, row 3
    // goes on, row 5 starts a new entry and row 2 is an error.
    if (rows_.empty() || rows_.back().number != row) {
        if (!rows_.empty() && rows_.back().number > row) {
            error =
                QCoreApplication::translate("convert", "the rows of the sheet are out of order");
            return false;
        }
        rows_.push_back({row, {}});
    }
    std::vector<QString>& cells = rows_.back().cells;
    // A row grows only as far as its rightmost cell: a first cell in column 3 makes four entries,
    // three of them empty. Rows thus differ in length, and readers go through cellOf.
    if (cells.size() <= static_cast<size_t>(column)) {
        cells.resize(static_cast<size_t>(column) + 1);
    }
    cells[static_cast<size_t>(column)] = text;
    // numbers has to follow the text: without the erase, a cell put again as text would keep the
    // number details of the one it replaced.
    if (number) {
        rows_.back().numbers[column] = *number;
    } else {
        rows_.back().numbers.erase(column);
    }
    return true;
}

// Moves the rows out, so it is to be called once, after the last put.
Sheet SheetBuilder::take(QString name) { return Sheet{std::move(name), std::move(rows_)}; }

// "0" and "120" pass; "007", "-5" and "1.0" do not. Fifteen digits stay below 2^53, so each number
// that passes is exact in a double.
bool isPlainWhole(QStringView text) {
    return !text.isEmpty() && text.size() <= 15 && (text.size() == 1 || text.front() != u'0') &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The letters have no zero digit, hence the c - 1 in both steps. Column 27 starts with c = 28: 27
// % 26 gives B, then c = 27 / 26 = 1 gives A, so the name is AB.
QString cellName(int column, int row) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        letters.prepend(QChar(u'A' + static_cast<char16_t>((c - 1) % 26)));
    }
    return letters + QString::number(row);
}

namespace {

// Layout (a) has the question in column 0 and six pairs in columns 1 to 12, which leaves column
// 13, N, for the picture.
constexpr int mostOptions = 6;
constexpr int pictureColumnOfA = 1 + 2 * mostOptions;

// Any column outside the row reads as empty, so callers may look past a short row's end or pass
// the -1 that stands for a column the layout lacks.
QString cellOf(const SheetRow& row, int column) {
    return column >= 0 && static_cast<size_t>(column) < row.cells.size()
               ? row.cells[static_cast<size_t>(column)]
               : QString();
}

// An empty text counts as blank too, since all_of holds for no characters.
bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Trailing cells with only spaces do not count, and a row with nothing in it gives -1. The layouts
// without a header are worked out from this column.
int lastFilled(const SheetRow& row) {
    for (int c = static_cast<int>(row.cells.size()) - 1; c >= 0; --c) {
        if (!isBlank(row.cells[static_cast<size_t>(c)])) {
            return c;
        }
    }
    return -1;
}

// A cell's text as the question file takes it: line breaks of any system
// become "\n".
QString paragraphs(const QString& text) {
    if (!text.contains(u'\r')) {
        return text;
    }
    QString out = text;
    // The pairs go first: were the single "\r" replaced before them, each "\r\n" would turn into
    // two line breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

// whole tells how the score was written as well as its value: "3.0" is whole, but "100%" and "4/2"
// are not, although their values are whole numbers.
struct Score {
    double value = 0;
    bool whole = false;
};

// A score cell: a whole number, or a percentage, a decimal (with a point or,
// as Russian spreadsheets write it, a comma) or p/q, which are fractions.
std::optional<Score> scoreOf(const QString& cell) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression percent(
        QStringLiteral("^([+-]?(\\d+([.,]\\d*)?|[.,]\\d+))\\s*%$"));
    static const QRegularExpression ratio(QStringLiteral("^([+-]?\\d+)\\s*/\\s*(\\d+)$"));
    const QString raw = cell.trimmed();
    // Most scores are small whole numbers: those without a pattern.
    bool whole = false;
    // At most nine characters, which as digits always fit an int. "+5" is left to the patterns
    // below, which give the same score.
    const int small = raw.size() < 10 ? raw.toInt(&whole) : 0;
    if (whole && !raw.startsWith(u'+') && !raw.startsWith(u' ')) {
        return Score{static_cast<double>(small), true};
    }
    const QString text = QString(raw).replace(u',', u'.');
    if (number.match(raw).hasMatch()) {
        const double value = text.toDouble();
        return Score{value, std::isfinite(value) && value == std::round(value)};
    }
    // "12,5 %" gives 0.125. The comma is replaced in the captured part, as the match ran on the
    // raw cell.
    if (const QRegularExpressionMatch m = percent.match(raw); m.hasMatch()) {
        return Score{m.captured(1).replace(u',', u'.').toDouble() / 100, false};
    }
    if (const QRegularExpressionMatch m = ratio.match(raw); m.hasMatch()) {
        const double q = m.captured(2).toDouble();
        // "3/4" gives 0.75, while "1/0" falls through and is no score at all.
        if (q > 0) {
            return Score{m.captured(1).toDouble() / q, false};
        }
    }
    return std::nullopt;
}

// Only the ending of the name is looked at, in any case, so "map.PNG" passes whether or not there
// is such a file. Asked only for rows without a header, where nothing else tells a picture from an
// option or a key.
bool looksLikePicture(const QString& cell) {
    static const QRegularExpression picture(
        QStringLiteral("\\.(bmp|jpe?g|png|gif|ico|wmf|emf|tiff?)$"),
        QRegularExpression::CaseInsensitiveOption);
    return picture.match(cell.trimmed()).hasMatch();
}

// Blank and Unknown are kept apart because headerLayout passes over a column without a title but
// refuses the header for a title it does not know.
enum class Role { Unknown, Blank, Number, Question, Option, Score, Right, Picture };

// Spaces, letter case and one closing colon or point are evened out first, so "Вопрос:" reads as
// "вопрос". Each pattern must match the whole name, which keeps near ones apart: "ответ 1" is an
// option, while "ответ" alone is the right answer.
Role headerRole(const QString& cell) {
    const QString name =
        cell.simplified().toLower().remove(QRegularExpression(QStringLiteral("[:.]$")));
    if (name.isEmpty()) {
        return Role::Blank;
    }
    static const QRegularExpression number(QStringLiteral("^(№|#|no|n|номер|number)$"));
    static const QRegularExpression question(QStringLiteral(
        "^(вопрос|вопросы|текст вопроса|формулировка вопроса|задание|question|questions|"
        "question text)$"));
    static const QRegularExpression option(QStringLiteral(
        "^((вариант|вариант ответа|ответ|option|answer|choice)\\s*[1-6a-fа-е]|[a-fа-е])\\)?$"));
    static const QRegularExpression score(QStringLiteral(
        "^(балл|баллы|баллов|оценка|вес|score|scores|points?|weight|mark)\\s*[1-6a-fа-е]?$"));
    static const QRegularExpression right(QStringLiteral(
        "^(правильный ответ|правильные ответы|правильный вариант|верный ответ|верные ответы|"
        "правильный|верный|ответ|ключ|correct|correct answers?|right answers?|answers?|key)$"));
    static const QRegularExpression picture(
        QStringLiteral("^(рисунок|картинка|изображение|иллюстрация|picture|image|figure)$"));
    if (number.match(name).hasMatch()) {
        return Role::Number;
    }
    if (question.match(name).hasMatch()) {
        return Role::Question;
    }
    if (option.match(name).hasMatch()) {
        return Role::Option;
    }
    if (score.match(name).hasMatch()) {
        return Role::Score;
    }
    if (right.match(name).hasMatch()) {
        return Role::Right;
    }
    if (picture.match(name).hasMatch()) {
        return Role::Picture;
    }
    return Role::Unknown;
}

// Where a layout keeps what. A header fixes the columns; without one, a
// picture and the right answer stand after the row's last option.
struct Layout {
    // True where each option is followed by its score, false where the options stand together and
    // one cell names the right ones.
    bool pairs = true;  // (a); else (b)
    bool fromHeader = false;
    int question = 0;
    std::vector<int> options;
    std::vector<int> scores;  // (a): each option's score column
    int right = -1;           // (b) with a header
    int picture = -1;         // with a header
    // With a header, a filled cell in a column outside this set gets its question refused in
    // itemOf.
    std::set<int> known;      // the columns the header names
};

// The layout a header row names, or why it names none; nothing when the row
// is no header.
std::optional<Layout> headerLayout(const SheetRow& row, QString* error) {
    std::vector<Role> roles;
    for (const QString& cell : row.cells) {
        roles.push_back(headerRole(cell));
    }
    Layout layout;
    layout.fromHeader = true;
    int c = 0;
    if (!roles.empty() && roles[0] == Role::Number) {
        c = 1;
    }
    // Up to here an empty result with no error means that the row is not a header and is data.
    // Once the question column is found, the row counts as a header and each failure below sets
    // the error; read tells the two apart by that.
    if (static_cast<size_t>(c) >= roles.size() || roles[static_cast<size_t>(c)] != Role::Question) {
        return std::nullopt;
    }
    layout.question = c;
    layout.known.insert(c);
    if (c == 1) {
        layout.known.insert(0);
    }
    bool sawScore = false;
    bool sawRight = false;
    for (++c; static_cast<size_t>(c) < roles.size(); ++c) {
        const Role role = roles[static_cast<size_t>(c)];
        const QString name = row.cells[static_cast<size_t>(c)].simplified();
        switch (role) {
            case Role::Option:
                layout.options.push_back(c);
                break;
            case Role::Score:
                sawScore = true;
                // A score belongs to the option before it, so there must be exactly one option
                // more than scores at this point. Option, option, score stops here with 0 + 1
                // against 2, as does a second score for one option.
                if (layout.scores.size() + 1 != layout.options.size()) {
                    *error = QCoreApplication::translate(
                                 "convert", "the header's %1 \"%2\" follows no option column")
                                 .arg(cellName(c, row.number), name);
                    return std::nullopt;
                }
                layout.scores.push_back(c);
                break;
            case Role::Right:
                sawRight = true;
                layout.right = c;
                break;
            case Role::Picture:
                layout.picture = c;
                break;
            case Role::Blank:
                // Skips the insert into known below, so a column without a title may stand in the
                // sheet only as long as its cells are blank.
                continue;
            default:
                *error = QCoreApplication::translate(
                             "convert",
                             "the header's %1 \"%2\" is none of question, option, score, right "
                             "answer, picture")
                             .arg(cellName(c, row.number), name);
                return std::nullopt;
        }
        layout.known.insert(c);
    }
    layout.pairs = sawScore;
    const auto options = static_cast<int>(layout.options.size());
    // Equal flags mean that the header has both scores and a right answer, or neither. The last
    // test catches a final option without its score, such as option, score, option.
    if (sawScore == sawRight || options < 1 || options > mostOptions ||
        (sawScore && layout.scores.size() != layout.options.size())) {
        *error = QCoreApplication::translate(
                     "convert",
                     "the header row %1 names neither option and score columns nor options and "
                     "a right-answer column")
                     .arg(row.number);
        return std::nullopt;
    }
    return layout;
}

// Whether a row without a header reads as layout (a) or (b).
bool fitsPairs(const SheetRow& row) {
    int last = lastFilled(row);
    // In layout (a) the scores stand in even columns, so a filled row ends on an even one. An odd
    // last cell can only be a picture: with two pairs in columns 1 to 4 and "map.png" in 5, last
    // steps back to 4.
    if (last > 0 && last % 2 == 1 && looksLikePicture(cellOf(row, last))) {
        --last;
    }
    if (last < 2 || last > 2 * mostOptions) {
        return false;
    }
    // A pair may be blank as a whole, but an option without a score, or a score that scoreOf
    // cannot read, means that the row is not of this layout.
    for (int k = 0; 2 + 2 * k <= last; ++k) {
        const QString score = cellOf(row, 2 + 2 * k);
        if (isBlank(score) ? !isBlank(cellOf(row, 1 + 2 * k)) : !scoreOf(score)) {
            return false;
        }
    }
    // An odd last column here is an option with nothing after it.
    return last % 2 == 0;
}

bool fitsLetters(const SheetRow& row) {
    // The key is the last filled cell, or the one before a picture.
    int last = lastFilled(row);
    if (last > 0 && looksLikePicture(cellOf(row, last))) {
        --last;
    }
    // At least a question, two options and the key (columns 0 to 3), at most six options with the
    // key in column 7.
    if (last < 3 || last > mostOptions + 1) {
        return false;
    }
    const std::optional<std::set<int>> right = answerKey(cellOf(row, last));
    // The options take columns 1 to last - 1, so their indexes run from 0 to last - 2, and the
    // highest one the key names must be among them. With the key in column 5 there are four
    // options, and index 3 is the last that fits.
    return right && *right->rbegin() < last - 1;
}

// work(k) for every k below count, on all cores.
template <typename Work>
void forEachIndex(size_t count, Work work) {
    // blockingMap returns only when all calls are done, so work may capture the caller's locals by
    // reference. The calls run at the same time and in no set order, so each may write only what
    // belongs to its own k.
    std::vector<size_t> indexes(count);
    std::iota(indexes.begin(), indexes.end(), size_t{0});
    QtConcurrent::blockingMap(indexes, work);
}

// Holds the sheet by reference, so the sheet must outlive it. The methods that run in parallel are
// const and write only to the item they are given.
class SheetItems {
public:
    explicit SheetItems(const Sheet& sheet) : sheet_(sheet) {}

    Reading read() {
        Reading reading;
        std::vector<const SheetRow*> rows;
        for (const SheetRow& row : sheet_.rows) {
            // Blank rows are dropped here, so questions are numbered without gaps, while each row
            // keeps its own number for the places named in reports.
            if (lastFilled(row) >= 0) {
                rows.push_back(&row);
            }
        }
        if (rows.empty()) {
            return reading;
        }
        QString error;
        std::optional<Layout> layout = headerLayout(*rows.front(), &error);
        // An error means a header with a fault, and nothing is read. No layout and no error means
        // that the first row is already a question.
        if (!error.isEmpty()) {
            reading.error = error;
            return reading;
        }
        // The header must not become a question. A sheet with nothing but a header gives no items
        // and no error.
        if (layout) {
            rows.erase(rows.begin());
        } else {
            // How each row fits the layouts, on all cores.
            std::vector<std::pair<char, char>> fits(rows.size());
            // Each call writes its own element. The flags are chars, which are separate objects in
            // memory; the packed bits of a vector<bool> could not be written from several threads
            // at once.
            forEachIndex(rows.size(), [&](size_t k) {
                fits[k] = {fitsPairs(*rows[k]), fitsLetters(*rows[k])};
            });
            const auto pairs = std::count_if(fits.begin(), fits.end(),
                                             [](const auto& fit) { return fit.first != 0; });
            const auto letters = std::count_if(fits.begin(), fits.end(),
                                               [](const auto& fit) { return fit.second != 0; });
            layout = Layout();
            // A tie goes to (a), also when no row fits either layout; pairs then names what is
            // wrong in each row. One layout holds for the whole sheet, so a row that fits only the
            // other is judged by the one chosen.
            layout->pairs = pairs >= letters;
            // Options in columns 1, 3 to 11 and scores in 2, 4 to 12. Under (b) these lists go
            // unused, as letters works out its columns from each row.
            for (int k = 0; k < mostOptions; ++k) {
                layout->options.push_back(1 + 2 * k);
                layout->scores.push_back(2 + 2 * k);
            }
        }
        // Each row's question on all cores: a row's question is its own.
        reading.items.resize(rows.size());
        // The items already exist, so the threads only assign to them and the vector never moves.
        // Slot k also keeps the questions in the sheet's order, whichever thread ends first.
        forEachIndex(rows.size(), [&](size_t k) {
            reading.items[k] = itemOf(*rows[k], *layout, static_cast<int>(k) + 1);
        });
        return reading;
    }

private:
    // Column 1 of row 3 is "B3", or "Sheet1!B3" in a sheet of that name.
    QString placeOf(int column, int row) const {
        const QString cell = cellName(column, row);
        return sheet_.name.isEmpty() ? cell : sheet_.name + u'!' + cell;
    }

    Item itemOf(const SheetRow& row, const Layout& layout, int number) const {
        Item item;
        item.number = number;
        // Set before the text is read, since textCell, a refusal or a fractional score may point
        // the place at a more telling cell.
        item.place = placeOf(layout.question, row.number);
        item.text = paragraphs(textCell(row, layout.question, item));
        // Works on itemOf's own item, by reference: pairs and letters call it for that effect and
        // drop the copy it returns. The options are cleared, so a refused question never carries
        // half of them, but its text and notes stay.
        auto refuse = [&](int column, const QString& why) {
            item.place = placeOf(column, row.number);
            item.refusal = why;
            item.options.clear();
            return item;
        };
        int lastOption = -1;  // the last column the options take, without a header
        if (layout.pairs) {
            if (!pairs(row, layout, item, lastOption, refuse)) {
                return item;
            }
        } else if (!letters(row, layout, item, lastOption, refuse)) {
            return item;
        }
        // What stands beyond the layout would be lost: the question is refused.
        for (int c = 0; static_cast<size_t>(c) < row.cells.size(); ++c) {
            // Without a header layout.picture is -1, so a picture found in the row counts only
            // because pairs and letters raise lastOption to its column.
            const bool inLayout = layout.fromHeader ? layout.known.count(c) != 0
                                                    : c <= lastOption || c == layout.picture;
            if (!inLayout && !isBlank(row.cells[static_cast<size_t>(c)])) {
                return refuse(c, QCoreApplication::translate(
                                     "convert", "the cell beyond the layout holds \"%1\"")
                                     .arg(firstWordsOf(row.cells[static_cast<size_t>(c)])));
            }
        }
        return item;
    }

    // A cell of a text column. A number there is taken as the sheet shows it
    // where the file says how. Where it does not (a workbook shows it by its
    // viewer's language: 0,1 in Russian), a number with a fraction, or one
    // that a number format of its own shows (a date), is reported, so that it
    // never comes in otherwise than seen without a word.
    QString textCell(const SheetRow& row, int column, Item& item) const {
        const QString text = cellOf(row, column);
        const auto number = row.numbers.find(column);
        if (number == row.numbers.end()) {
            return text;
        }
        if (!number->second.shown.isEmpty()) {
            return number->second.shown;
        }
        // An exponent counts as a fraction too: 1e-07 has no point, yet a sheet may well show it
        // in another way.
        const bool fraction = text.contains(u'.') || text.contains(u'e');
        if (!fraction && !number->second.formatted) {
            return text;
        }
        const QString cell = placeOf(column, row.number);
        // Must come before the note is added, as an empty list is what marks the first such cell.
        if (item.notes.isEmpty()) {
            item.place = cell;  // the report names the first such cell
        }
        item.notes << (number->second.formatted
                           ? QCoreApplication::translate(
                                 "convert",
                                 "%1 holds the number %2, taken as the file keeps it; the sheet "
                                 "shows it in a number format of its own (a date, say)")
                                 .arg(cell, text)
                           : QCoreApplication::translate(
                                 "convert",
                                 "%1 holds the number %2, taken as the file keeps it; the sheet "
                                 "may show it otherwise, as %3")
                                 .arg(cell, text, QString(text).replace(u'.', u',')));
        return text;
    }

    // For messages only: line breaks and runs of spaces become single spaces, and a text of more
    // than 40 characters is cut there and ends with an ellipsis.
    static QString firstWordsOf(const QString& text) {
        QString simple = text.simplified();
        return simple.size() > 40 ? simple.left(40) + QChar(0x2026) : simple;
    }

    // Layout (a). Without a header a last cell that names a picture file
    // where an option could stand is the picture.
    template <typename Refuse>
    bool pairs(const SheetRow& row, const Layout& layout, Item& item, int& lastOption,
               Refuse& refuse) const {
        int picture = layout.picture;
        if (!layout.fromHeader) {
            const int last = lastFilled(row);
            // Odd columns hold options here, and a last one has no score after it. Unless it is
            // taken as the picture, the loop below would refuse the question for an option without
            // a score.
            if (last > 0 && last % 2 == 1 && isBlank(cellOf(row, last + 1)) &&
                looksLikePicture(cellOf(row, last))) {
                picture = last;
            }
        }
        bool whole = true;
        int fractionCell = -1;
        for (size_t k = 0; k < layout.options.size(); ++k) {
            const int o = layout.options[k];
            const int s = layout.scores[k];
            if (o == picture) {
                break;
            }
            const QString text = cellOf(row, o);
            const QString score = cellOf(row, s);
            // A pair that is blank as a whole is passed over and the options close up, so pairs 1
            // and 3 become the first two. A score beside an empty text still makes an option.
            if (isBlank(score)) {
                if (!isBlank(text)) {
                    refuse(s,
                           QCoreApplication::translate("convert", "its option \"%1\" has no score")
                               .arg(firstWordsOf(text)));
                    return false;
                }
                continue;
            }
            const std::optional<Score> value = scoreOf(score);
            if (!value) {
                refuse(s, QCoreApplication::translate("convert", "the score \"%1\" is no number")
                              .arg(firstWordsOf(score)));
                return false;
            }
            // Remembers only the first score that is not whole, which becomes the item's place
            // below.
            if (!value->whole && fractionCell < 0) {
                fractionCell = s;
            }
            whole = whole && value->whole;
            item.options.push_back({paragraphs(textCell(row, o, item)), value->value});
            lastOption = s;
        }
        // Covers the picture's column for the check in itemOf; a picture of -1 changes nothing.
        lastOption = std::max(lastOption, picture);
        // One score that is not whole decides for the question: 2, 0, 1 give true, while 1, 50%, 0
        // give false and move the place to the cell with 50%.
        item.points = whole;
        if (fractionCell >= 0) {
            item.place = placeOf(fractionCell, row.number);
        }
        takePicture(row, picture, item);
        return true;
    }

    // Layout (b): each right option scores --scale, the others nothing.
    template <typename Refuse>
    bool letters(const SheetRow& row, const Layout& layout, Item& item, int& lastOption,
                 Refuse& refuse) const {
        int right = layout.right;
        int picture = layout.picture;
        std::vector<int> columns = layout.options;
        if (!layout.fromHeader) {
            int last = lastFilled(row);
            if (last > 0 && looksLikePicture(cellOf(row, last))) {
                // The picture takes the last column and last then steps back to the key. With a
                // question, four options, a key and a picture, picture is 6, right is 5 and the
                // options are columns 1 to 4.
                picture = last--;
            }
            right = last;
            columns.clear();
            for (int c = 1; c < right; ++c) {
                columns.push_back(c);
            }
            lastOption = std::max(right, picture);
        }
        int filled = -1;
        // Finds the last option with a text, so empty ones at the end are left out: a question may
        // have fewer options than the header names.
        for (size_t k = 0; k < columns.size(); ++k) {
            if (!isBlank(cellOf(row, columns[k]))) {
                filled = static_cast<int>(k);
            }
        }
        for (int k = 0; k <= filled; ++k) {
            const QString text = cellOf(row, columns[static_cast<size_t>(k)]);
            // A gap is refused rather than closed up, because the key counts by position: with the
            // second option dropped, a key for the third would point at the wrong one.
            if (isBlank(text)) {
                refuse(columns[static_cast<size_t>(k)],
                       QCoreApplication::translate("convert",
                                                   "its option is empty while a later one is not"));
                return false;
            }
            item.options.push_back(
                {paragraphs(textCell(row, columns[static_cast<size_t>(k)], item)), 0});
        }
        const QString key = cellOf(row, right);
        // In a row without a header that holds only a question, the last filled cell is the
        // question itself and right is 0. Without the first test its text would be read as the
        // key.
        if (right <= layout.question || isBlank(key)) {
            refuse(right < 0 ? layout.question : right,
                   QCoreApplication::translate("convert", "it gives no right answer"));
            return false;
        }
        const std::optional<std::set<int>> chosen = answerKey(key);
        // The set is sorted, so its last index is the highest, and checking that one keeps every
        // access below in range. Empty options left out above do not count: index 3 is refused
        // where only three options are filled.
        if (!chosen || *chosen->rbegin() >= static_cast<int>(item.options.size())) {
            refuse(right, QCoreApplication::translate(
                              "convert", "the right answer \"%1\" names no option of the question")
                              .arg(firstWordsOf(key)));
            return false;
        }
        for (const int index : *chosen) {
            item.options[static_cast<size_t>(index)].value = 1;
        }
        takePicture(row, picture, item);
        return true;
    }

    // For a row without a picture the column is -1 or its cell is empty, and picturePath stays as
    // it was. Only the path is taken here; no file is opened.
    static void takePicture(const SheetRow& row, int column, Item& item) {
        const QString path = cellOf(row, column).trimmed();
        if (!path.isEmpty()) {
            item.picturePath = path;
        }
    }

    const Sheet& sheet_;
};

}  // namespace

Reading itemsOfSheet(const Sheet& sheet) { return SheetItems(sheet).read(); }

// In layout (a) these are the even columns 2 to 12, that is C, E, G, I, K and M.
bool isScoreColumn(int column) {
    return column >= 2 && column <= 2 * mostOptions && column % 2 == 0;
}

// Writes layout (a) with titles that headerRole knows, so itemsOfSheet finds the same columns
// again. An item should have no more than mostOptions options, as the header names no columns for
// others.
Sheet sheetOfItems(const std::vector<Item>& items) {
    Sheet sheet;
    SheetRow header{1, {QStringLiteral("Вопрос")}};
    for (int k = 1; k <= mostOptions; ++k) {
        header.cells.push_back(QStringLiteral("Вариант %1").arg(k));
        header.cells.push_back(QStringLiteral("Баллы %1").arg(k));
    }
    header.cells.push_back(QStringLiteral("Рисунок"));
    sheet.rows.push_back(header);
    for (const Item& item : items) {
        // The header is row 1 and already in the sheet, so the first item gets number 2.
        SheetRow row{static_cast<int>(sheet.rows.size()) + 1, {item.text}};
        for (const ItemOption& option : item.options) {
            row.cells.push_back(option.text);
            // A score is written as the nearest whole number, so 1.6 becomes 2.
            row.cells.push_back(QString::number(static_cast<qint64>(std::llround(option.value))));
        }
        if (!item.picturePath.isEmpty()) {
            // Fills the row up with empty cells, so that the picture stands under its title in
            // column 13 however few options there are.
            row.cells.resize(pictureColumnOfA + 1);
            row.cells[pictureColumnOfA] = item.picturePath;
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

}  // namespace formats
