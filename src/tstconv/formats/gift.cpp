#include "gift.h"

#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/text.h"
#include "tstconv/formats/utf8bytes.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace formats {
namespace {

// A piece of a GIFT question with its escapes resolved: each character
// remembers whether a backslash made it literal, so that the markup is found
// among the others only. A piece views the characters that a GiftChars holds,
// so that cutting it copies nothing; every operation is linear in the piece's
// length.
class GiftText {
public:
    GiftText() = default;
    GiftText(QStringView chars, const char* escaped) : chars_(chars), escaped_(escaped) {}

    qsizetype size() const { return chars_.size(); }
    bool isEmpty() const { return chars_.isEmpty(); }
    QStringView chars() const { return chars_; }
    QString plain() const { return chars_.toString(); }

    // The markup character c at or after from, or -1.
    qsizetype find(QChar c, qsizetype from = 0) const {
        for (qsizetype i = from; i < size(); ++i) {
            if (isMarkup(i, c)) {
                return i;
            }
        }
        return -1;
    }
    qsizetype findLast(QStringView markup) const {
        for (qsizetype i = size() - markup.size(); i >= 0; --i) {
            if (startsWith(markup, i)) {
                return i;
            }
        }
        return -1;
    }
    qsizetype find(QStringView markup, qsizetype from) const {
        for (qsizetype i = from; i + markup.size() <= size(); ++i) {
            if (startsWith(markup, i)) {
                return i;
            }
        }
        return -1;
    }
    bool startsWith(QStringView markup, qsizetype at = 0) const {
        if (at + markup.size() > size()) {
            return false;
        }
        for (qsizetype k = 0; k < markup.size(); ++k) {
            if (!isMarkup(at + k, markup.at(k))) {
                return false;
            }
        }
        return true;
    }
    bool endsWith(QChar c) const { return !isEmpty() && isMarkup(size() - 1, c); }
    bool isMarkup(qsizetype i, QChar c) const { return chars_.at(i) == c && !escaped(i); }
    bool escaped(qsizetype i) const { return escaped_[i] != 0; }

    // The length characters from from on, or all of them (-1), as QString::mid cuts.
    GiftText mid(qsizetype from, qsizetype length = -1) const {
        from = std::clamp<qsizetype>(from, 0, size());
        const qsizetype rest = size() - from;
        return {chars_.sliced(from, length < 0 ? rest : std::min(length, rest)), escaped_ + from};
    }
    // Without the blanks at both ends; an escaped "\n" is no blank.
    GiftText trimmed() const {
        qsizetype from = 0;
        qsizetype to = size();
        while (from < to && isBlank(from)) {
            ++from;
        }
        while (to > from && isBlank(to - 1)) {
            --to;
        }
        return mid(from, to - from);
    }

private:
    bool isBlank(qsizetype i) const { return !escaped(i) && isTrimmedBlank(chars_.at(i)); }

    QStringView chars_;
    const char* escaped_ = nullptr;  // 1 where a backslash made the character literal
};

// The characters that GIFT text views, with their escapes resolved.
class GiftChars {
public:
    static bool isEscapable(QChar c) {
        switch (c.unicode()) {
            case u'\\':
            case u':':
            case u'#':
            case u'=':
            case u'{':
            case u'}':
            case u'~':
            case u'n':
                return true;
            default:
                return false;
        }
    }

    // Appends raw with its escapes resolved: a backslash makes one of \:#={}~n
    // that follows it literal, and "\n" is a line break.
    void appendUnescaped(QStringView raw) {
        chars_.reserve(chars_.size() + raw.size());
        escaped_.reserve(escaped_.size() + static_cast<size_t>(raw.size()));
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c == u'\\' && i + 1 < raw.size() && isEscapable(raw.at(i + 1))) {
                const QChar next = raw.at(i + 1);
                append(next == u'n' ? QChar(u'\n') : next, true);
                ++i;
                continue;
            }
            append(c, false);
        }
    }
    void append(const GiftText& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            append(text.chars().at(i), text.escaped(i));
        }
    }
    void appendLiteral(QStringView text) {
        for (const QChar c : text) {
            append(c, true);
        }
    }
    void appendLineBreak() { append(u'\n', false); }

    qsizetype size() const { return chars_.size(); }
    // The characters so far; appending more leaves it behind.
    GiftText text() const { return {chars_, escaped_.data()}; }
    // Empty again, keeping the room for the next question.
    void clear() {
        chars_.resize(0);
        escaped_.clear();
    }

private:
    void append(QChar c, bool escaped) {
        chars_.append(c);
        escaped_.push_back(escaped ? 1 : 0);
    }

    QString chars_;
    std::vector<char> escaped_;
};

// A text with its format: the optional prefix, else the one it inherits.
struct Formatted {
    QString text;
    QString format;
    QStringList pictures;  // the sources of the pictures of an HTML text
};

// A text with its optional format prefix: [html] is turned into plain text,
// [plain], [moodle] and [markdown] are kept as written. A text without a
// prefix has the format it inherits (an answer has its question's).
Formatted formattedText(const GiftText& text, const QString& inherited = QString()) {
    static const QStringList formats{QStringLiteral("moodle"), QStringLiteral("html"),
                                     QStringLiteral("plain"), QStringLiteral("markdown")};
    GiftText body = text;
    Formatted made;
    made.format = inherited;
    if (text.startsWith(u"[")) {
        const qsizetype end = text.find(u']');
        const QStringView name = end > 0 ? text.chars().sliced(1, end - 1) : QStringView();
        const auto known = std::find(formats.begin(), formats.end(), name);
        if (known != formats.end()) {
            made.format = *known;
            body = text.mid(end + 1);
        }
    }
    // Moodle trims once more after the escapes are resolved, so an escaped
    // line break at either end goes too.
    made.text = trimmedAsMoodle(body.chars());
    if (made.format == QLatin1String("html")) {
        made.pictures = pictureSources(made.text);
        made.text = htmlToPlain(made.text);
    }
    return made;
}

// The weight of an answer that begins "%50%", "%-33.333%" and the like.
bool takeWeight(GiftText& answer, double& weight) {
    // Most answers have none: the pattern is matched only where one may begin.
    if (!answer.chars().startsWith(u'%')) {
        return false;
    }
    static const QRegularExpression pattern(QStringLiteral("^%-*[0-9]{1,2}\\.?[0-9]*%"));
    const QRegularExpressionMatch match = pattern.match(answer.plain());
    if (!match.hasMatch()) {
        return false;
    }
    const qsizetype end = match.capturedLength() - 1;
    weight = answer.mid(1, end - 1).plain().toDouble() / 100;
    answer = answer.mid(end + 1);
    return true;
}

// The options of a multiple-choice answer part: "=" marks the right one,
// "~" the others, "~%n%" gives a weight, "#" starts the feedback. An option
// without a format has the question's. A picture of an option cannot go
// with it: the item is refused where it is all of the option, else told.
void choiceOptions(const GiftText& answers, const QString& format, Item& item) {
    // As Moodle reads it: every "=" starts an answer and keeps its mark,
    // every "~" starts one and goes.
    std::vector<GiftText> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (answers.isMarkup(i, u'~')) {
            parts.push_back(answers.mid(start, i - start));
            start = i + 1;
        } else if (answers.isMarkup(i, u'=')) {
            parts.push_back(answers.mid(start, i - start));
            start = i;
        }
    }
    parts.push_back(answers.mid(start));
    if (!parts.empty() && parts.front().trimmed().isEmpty()) {
        parts.erase(parts.begin());
    }
    for (const GiftText& part : parts) {
        GiftText answer = part.trimmed();
        double weight = 0;
        if (answer.startsWith(u"=")) {
            weight = 1;
            answer = answer.mid(1);
        } else {
            takeWeight(answer, weight);
        }
        const qsizetype feedback = answer.find(u'#');
        const Formatted option =
            formattedText(feedback < 0 ? answer : answer.mid(0, feedback), format);
        const int number = static_cast<int>(item.options.size()) + 1;
        if (!option.pictures.isEmpty() && option.text.isEmpty() && item.refusal.isEmpty()) {
            item.refusal =
                QCoreApplication::translate("convert",
                                            "option %1 is only a picture, which a question file "
                                            "cannot hold")
                    .arg(number);
        } else if (!option.pictures.isEmpty()) {
            item.notes << QCoreApplication::translate("convert",
                                                      "the picture of option %1 is left out")
                              .arg(number);
        }
        item.options.push_back({option.text, weight});
    }
    if (item.refusal.isEmpty()) {
        dropEmptyOptions(item);
    }
}

// Names the kind for the refusal once choice and true/false are ruled out. The tests go from
// special to general, so short answer is what remains.
QString kindRefusal(const GiftText& answers) {
    if (answers.isEmpty()) {
        return QCoreApplication::translate("convert", "an essay question");
    }
    if (answers.startsWith(u"#")) {
        return QCoreApplication::translate("convert", "a numerical question");
    }
    if (answers.find(u'=') >= 0 && answers.find(u"->", 0) >= 0) {
        return QCoreApplication::translate("convert", "a matching question");
    }
    return QCoreApplication::translate("convert", "a short-answer question");
}

// The pictures a question's HTML names, each to be found where it can be.
void takePictures(const QStringList& sources, Item& item) {
    for (const QString& source : sources) {
        if (const std::optional<Picture> picture = namedPicture(source, &item.notes)) {
            item.pictures.push_back(*picture);
        }
    }
}

Item giftItem(GiftText text) {
    Item item;
    if (text.startsWith(u"::")) {
        const qsizetype end = text.find(u"::", 2);
        if (end >= 0) {
            item.name = text.mid(2, end - 2).trimmed().plain();
            text = text.mid(end + 2).trimmed();
        } else {
            text = text.mid(2);
        }
    }
    const qsizetype open = text.find(u'{');
    const qsizetype close = text.find(u'}');
    if (open < 0 && close < 0) {
        item.text = formattedText(text).text;
        item.refusal = QCoreApplication::translate("convert", "a description, with no answers");
        return item;
    }
    if (open < 0 || close < open) {
        item.text = formattedText(text).text;
        item.refusal = QCoreApplication::translate("convert", "its braces { } do not match");
        return item;
    }
    GiftText answers = text.mid(open + 1, close - open - 1).trimmed();
    // The text around the answers; answers inside the text leave a blank.
    const GiftText before = text.mid(0, open);
    GiftText questionText = before;
    GiftChars around;  // what questionText views where the answers are inside the text
    if (!text.endsWith(u'}')) {
        around.append(before);
        around.appendLiteral(u"_____");
        around.append(text.mid(close + 1));
        questionText = around.text();
    }
    const Formatted question = formattedText(questionText);
    item.text = question.text;
    takePictures(question.pictures, item);
    const qsizetype generalFeedback = answers.findLast(u"####");
    if (generalFeedback >= 0) {
        answers = answers.mid(0, generalFeedback).trimmed();
    }
    if (answers.find(u'~') >= 0 && !answers.startsWith(u"#")) {
        choiceOptions(answers, question.format, item);
        return item;
    }
    const qsizetype feedback = answers.find(u'#');
    const QStringView truth = (feedback > 0 ? answers.mid(0, feedback).trimmed() : answers).chars();
    if (truth == u"T" || truth == u"TRUE" || truth == u"F" || truth == u"FALSE") {
        const bool right = truth.startsWith(u'T');
        item.options = {{QCoreApplication::translate("convert", "True"), right ? 1.0 : 0.0},
                        {QCoreApplication::translate("convert", "False"), right ? 0.0 : 1.0}};
        return item;
    }
    item.refusal = kindRefusal(answers);
    return item;
}

// A question's lines as the file gives them, each with its number.
class Block {
public:
    void add(QStringView line, int number) {
        if (chars_.size() > 0) {
            chars_.appendLineBreak();
        }
        starts_.emplace_back(chars_.size(), number);
        chars_.appendUnescaped(line);
    }
    bool isEmpty() const { return starts_.empty(); }
    int firstLine() const { return starts_.front().second; }
    GiftText text() const { return chars_.text(); }
    // The number of the line that holds the character at.
    int lineAt(qsizetype at) const {
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), at,
                                            [](qsizetype a, const auto& s) { return a < s.first; });
        return std::prev(after)->second;
    }
    // The line after the one that holds at, or that line where it is the last.
    int lineAfter(qsizetype at) const {
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), at,
                                            [](qsizetype a, const auto& s) { return a < s.first; });
        return after == starts_.end() ? std::prev(after)->second : after->second;
    }
    void clear() {
        chars_.clear();
        starts_.clear();
    }

private:
    GiftChars chars_;
    std::vector<std::pair<qsizetype, int>> starts_;  // where each line begins in text_
};

// Two questions without a blank line between them read as one, whose text
// holds the second one's answers: Moodle takes them so, and the second
// question would be lost in the first one's text.
QString runOnRefusal(const Block& block) {
    const GiftText text = block.text();
    const qsizetype close = text.find(u'}');
    const qsizetype next = close < 0 ? -1 : text.find(u'{', close);
    if (next < 0) {
        return QString();
    }
    const int line =
        block.lineAt(next) == block.lineAt(close) ? block.lineAt(next) : block.lineAfter(close);
    return QCoreApplication::translate("convert",
                                       "it holds the answers of two questions; a blank line is "
                                       "probably missing before line %1")
        .arg(line);
}

// The line without the blanks that Moodle trims at both ends.
QStringView trimmedView(QStringView line) {
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isTrimmedBlank(line.at(from))) {
        ++from;
    }
    while (to > from && isTrimmedBlank(line.at(to - 1))) {
        --to;
    }
    return line.sliced(from, to - from);
}

// The questions of a piece of the file whose first line has the number
// firstLine, numbered from 1 within the piece; false when it is no UTF-8.
bool readPiece(QByteArrayView bytes, int firstLine, std::vector<Item>& items) {
    const std::optional<QString> text =
        utf8Text(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (!text) {
        return false;
    }
    // Questions are separated by blank lines; a comment line counts as a
    // blank within its question, as Moodle reads it.
    Block block;
    auto takeBlock = [&] {
        if (block.isEmpty()) {
            return;
        }
        const GiftText joined = block.text().trimmed();
        if (!joined.isEmpty() && !joined.chars().startsWith(QLatin1String("$CATEGORY:"))) {
            Item item = giftItem(joined);
            item.number = static_cast<int>(items.size()) + 1;
            item.place = QString::number(block.firstLine());
            const QString runOn = runOnRefusal(block);
            if (!runOn.isEmpty()) {
                item.refusal = runOn;
            }
            items.push_back(std::move(item));
        }
        block.clear();
    };
    QString normalized = *text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int number = firstLine - 1;
    for (QStringView line : QStringView(normalized).split(u'\n')) {
        ++number;
        const QStringView trimmed = trimmedView(line);
        if (trimmed.isEmpty()) {
            takeBlock();
        } else if (!trimmed.startsWith(u"//")) {
            block.add(trimmed, number);
        } else if (!block.isEmpty()) {
            block.add(u" ", number);
        }
    }
    takeBlock();
    return true;
}

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\v'; }

// The bytes of a piece of the file that one thread reads: a few pieces a core,
// so that the cores of a larger file share it; handing over less than 64 KiB
// costs more than reading it on the calling thread.
qsizetype pieceBytes(qsizetype size) {
    const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    return std::clamp<qsizetype>(size / (4 * threads), 64 * 1024, 256 * 1024);
}

// The file cut into pieces that each begin with a blank line, which ends any
// question: the pieces read alone give the questions of the whole. A cut is
// made after an LF and before ASCII blanks, so it splits no UTF-8 character
// and no CR LF.
std::vector<QByteArrayView> filePieces(QByteArrayView bytes) {
    std::vector<QByteArrayView> pieces;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    const qsizetype piece = pieceBytes(size);
    qsizetype start = 0;
    qsizetype from = piece;
    while (from < size) {
        const void* lineFeed = std::memchr(data + from, '\n', static_cast<size_t>(size - from));
        if (!lineFeed) {
            break;
        }
        const qsizetype next = static_cast<const char*>(lineFeed) - data + 1;
        qsizetype end = next;
        while (end < size && isBlankByte(data[end])) {
            ++end;
        }
        if (end < size && data[end] != '\r' && data[end] != '\n') {
            from = end;  // the next line holds more than blanks
            continue;
        }
        pieces.push_back(bytes.sliced(start, next - start));
        start = next;
        from = next + piece;
    }
    pieces.push_back(bytes.sliced(start));
    return pieces;
}

// The line breaks of the bytes: CR LF, a CR alone and an LF alone each end a line.
int lineBreaks(QByteArrayView bytes) {
    int breaks = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++breaks;
        }
    }
    return breaks;
}

}  // namespace

Reading readGift(const QByteArray& bytes) { return readGift(bytes, {}); }

Reading readGift(const QByteArray& bytes, const ReadPiece& eachPiece) {
    // The pieces are read on all cores, each once the number of its first line is known.
    const std::vector<QByteArrayView> pieces = filePieces(bytes);
    std::vector<int> firstLines(pieces.size(), 1);
    forEachIndex(pieces.size() - 1, 1,
                 [&](size_t i) { firstLines[i + 1] = lineBreaks(pieces[i]); });
    for (size_t i = 1; i < pieces.size(); ++i) {
        firstLines[i] += firstLines[i - 1];
    }
    std::vector<std::vector<Item>> itemsOf(pieces.size());
    std::vector<char> read(pieces.size(), 0);
    forEachIndex(pieces.size(), 1, [&](size_t i) {
        read[i] = readPiece(pieces[i], firstLines[i], itemsOf[i]) ? 1 : 0;
        if (read[i] && eachPiece) {
            eachPiece(itemsOf[i]);
        }
    });
    Reading reading;
    if (std::find(read.begin(), read.end(), 0) != read.end()) {
        reading.error = QCoreApplication::translate("convert", "the file is not in UTF-8");
        return reading;
    }
    // Each piece's questions go to their places on all cores too.
    std::vector<size_t> starts(itemsOf.size() + 1, 0);
    for (size_t i = 0; i < itemsOf.size(); ++i) {
        starts[i + 1] = starts[i] + itemsOf[i].size();
    }
    reading.items.resize(starts.back());
    forEachIndex(itemsOf.size(), 1, [&](size_t i) {
        for (size_t k = 0; k < itemsOf[i].size(); ++k) {
            Item& item = reading.items[starts[i] + k];
            item = std::move(itemsOf[i][k]);
            item.number = static_cast<int>(starts[i] + k) + 1;
        }
        itemsOf[i] = std::vector<Item>();
    });
    return reading;
}

QString percentText(double fraction, double grade) {
    const double percent = fraction * 100;
    // Tries the shortest text first: a third with grade 1 fails as "33.333", off by 3.3e-6, and
    // passes as "33.3333".
    for (int decimals = 0; decimals < 16; ++decimals) {
        QString text = QString::number(percent, 'f', decimals);
        const double back = text.toDouble() / 100 * grade;
        if (std::fabs(back - fraction * grade) <= 1e-6) {
            return text;
        }
    }
    // Seventeen significant digits are enough to bring back the same double.
    return QString::number(percent, 'g', 17);
}

QByteArrayView PercentTexts::of(double fraction, double grade) {
    constexpr size_t mostKnown = 16;
    for (const Known& known : known_) {
        if (known.fraction == fraction && known.grade == grade) {
            return known.text;
        }
    }
    if (known_.size() == mostKnown) {
        known_.erase(known_.begin());
    }
    known_.push_back({fraction, grade, percentText(fraction, grade).toLatin1()});
    return known_.back().text;
}

namespace {

// Whether GIFT gives the character a meaning, so that it is written after a backslash.
bool isGiftMarkup(QChar c) {
    switch (c.unicode()) {
        case u'\\':
        case u'~':
        case u'=':
        case u'#':
        case u'{':
        case u'}':
        case u':':
            return true;
        default:
            return false;
    }
}

// The text with a backslash before each character GIFT gives a meaning, and
// its line breaks as "\n".
void appendEscaped(QStringView text, QByteArray& out) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && !isGiftMarkup(c)) {
            continue;
        }
        appendUtf8(out, text.sliced(from, i - from));
        if (c == u'\n') {
            out += "\\n";
        } else {
            out += '\\';
            out += static_cast<char>(c.unicode());
        }
        from = i + 1;
    }
    appendUtf8(out, text.sliced(from));
}

// An option's mark: "=" for the top grade, "~" for none, "~%n%" between.
// A text that could read as a weight or a format gets both written out.
void appendOption(const ItemOption& option, double grade, PercentTexts& percents, QByteArray& out) {
    if (option.value == 1) {
        out += '=';
    } else if (option.value == 0 && !option.text.startsWith(u'%')) {
        out += '~';
    } else {
        out += "~%";
        out += percents.of(option.value, grade);
        out += '%';
    }
    if (option.text.startsWith(u'[')) {
        out += "[plain]";
    }
    appendEscaped(option.text, out);
}

void appendQuestion(const Item& item, PercentTexts& percents, QByteArray& out) {
    const QByteArray number = QByteArray::number(item.number);
    const double grade = item.defaultGrade > 0 ? item.defaultGrade : 1;
    out += "// Q";
    out += number;
    out += "\n::Q";
    out += number;
    out += "::";
    // The format keeps a text from reading as one; an empty text needs none, and
    // "[plain]{" is more than some readers take.
    if (!item.text.isEmpty()) {
        out += "[plain]";
    }
    appendEscaped(item.text, out);
    out += "{\n";
    for (const ItemOption& option : item.options) {
        out += '\t';
        appendOption(option, grade, percents, out);
        out += '\n';
    }
    out += "}\n\n";
}

QByteArray questionsOf(const Item* begin, const Item* end) {
    // Room for the questions at once: their markup, and their texts at most
    // three bytes a character, and a backslash for some.
    qsizetype room = 0;
    for (const Item* item = begin; item != end; ++item) {
        room += 64 + 4 * item->text.size();
        for (const ItemOption& option : item->options) {
            room += 16 + 4 * option.text.size();
        }
    }
    QByteArray out;
    out.reserve(room);
    PercentTexts percents;
    for (const Item* item = begin; item != end; ++item) {
        appendQuestion(*item, percents, out);
    }
    return out;
}

}  // namespace

QByteArray writeGift(const std::vector<Item>& items) {
    std::vector<QByteArray> runs = giftRuns(items);
    return joined(runs);
}

std::vector<QByteArray> giftRuns(const std::vector<Item>& items) {
    // Each question's text is whole in its run: the runs' UTF-8 joined is the file's.
    return madeRuns(items.size(), [&](size_t begin, size_t end) {
        return questionsOf(items.data() + begin, items.data() + end);
    });
}

QByteArray giftQuestions(const std::vector<Item>& items) {
    return questionsOf(items.data(), items.data() + items.size());
}

}  // namespace formats
