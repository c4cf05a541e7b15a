/*
 * Converts questions between a question file and the exchange formats. runConvert turns the
 * arguments into ConvertOptions; convert reads the input and hands its questions to an Importer on
 * the way into .tst or to an Exporter on the way out. Both go through all questions first,
 * gathering report lines and counting the dropped ones in the shared ConvertOutcome, and write
 * only afterwards, so that one dropped question stops the run before any output unless skip is
 * set. The importer turns fractions of a grade into whole scores, the exporter divides scores by
 * the question's highest one, except for QTI, which takes them as points.
 */
#include "convert.h"

#include "formats/aiken.h"
#include "formats/gift.h"
#include "formats/moodlexml.h"
#include "formats/qti.h"
#include "formats/text.h"
#include "questionfile/codepage.h"
#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "tstconv/commandline.h"
#include "tstconv/fieldlines.h"
#include "tstconv/inputfile.h"
#include "tstconv/tstconv.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace tstconv {
namespace {

using formats::Item;
using formats::ItemOption;
using formats::Picture;

// The question field's lines, shared by every conversion of the run.
const FieldLines& fieldLines() {
    // Made at the first call, so a run that ends with the help or a usage error never sets it up.
    static const FieldLines lines;
    return lines;
}

// A larger picture file is turned away by its size, before any of it is read into memory.
constexpr qint64 maxPictureBytes = 64 * 1024 * 1024;
// Bounds the search for a scale to suggest, both for one fraction and for the common scale of all.
// It does not limit --scale itself, which may go up to the largest 32-bit number.
constexpr qint64 largestScale = 10000;

// The names must match exactly, in lower case. Nothing is returned for an unknown one, and the
// caller reports it.
std::optional<Format> formatNamed(const QString& name) {
    if (name == u"tst") return Format::Tst;
    if (name == u"gift") return Format::Gift;
    if (name == u"aiken") return Format::Aiken;
    if (name == u"moodlexml") return Format::MoodleXml;
    if (name == u"qti21") return Format::Qti21;
    return std::nullopt;
}

// Only the last suffix counts, in any case: "quiz.old.TST" is a question file. Aiken has no suffix
// here, so it must be named with --from or --to, as must any file whose suffix is not listed.
std::optional<Format> formatOfPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"tst") return Format::Tst;
    if (suffix == u"gift") return Format::Gift;
    if (suffix == u"xml") return Format::MoodleXml;
    if (suffix == u"zip") return Format::Qti21;
    return std::nullopt;
}

// "Question 3 "Capitals" (What is the capital of…): why".
QString reportLine(int number, const QString& name, const QString& text, const QString& what) {
    // The number goes in first, then the three texts in one call, so that a "%1" inside a
    // question's name or text is printed as it stands. An unnamed question loses the quotes and
    // the blank before them too.
    const QString named = name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name);
    return QCoreApplication::translate("convert", "Question %1%2 (%3): %4")
        .arg(number)
        .arg(named, formats::firstWords(text), what);
}

// The characters of text that no field of the window takes, named.
QString refusedCharacters(const QString& text, bool lineBreaks) {
    // This pass goes over UTF-16 units and ends the matter when nothing is refused. The one below
    // goes over whole code points, so that a character made of two units is named as one, and seen
    // keeps a repeated character from being named twice.
    const bool allTaken = std::all_of(text.begin(), text.end(), [&](QChar c) {
        return (lineBreaks && c == u'\n') || codepage::isFieldCharacter(c.unicode());
    });
    if (allTaken) {
        return QString();
    }
    QStringList named;
    QSet<char32_t> seen;
    for (const char32_t c : text.toUcs4()) {
        const bool allowed = (lineBreaks && c == U'\n') || codepage::isFieldCharacter(c);
        if (!allowed && !seen.contains(c)) {
            seen.insert(c);
            // A control character has no visible form and could break up the report line, so its
            // quotes stay empty and only the code tells it.
            const QString shown = c >= 0x20 && c != 0x7F ? QString::fromUcs4(&c, 1) : QString();
            named << QStringLiteral("\"%1\" (U+%2)")
                         .arg(shown)
                         .arg(uint(c), 4, 16, QLatin1Char('0'))
                         .toUpper();
        }
    }
    return named.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- into .tst

// A file name for a picture in the folder beside the output: its own name
// where it is free and safe, else one with the question's number.
QString pictureFileName(const Picture& picture, int number, QSet<QString>& used) {
    // Taking the last part of the name alone keeps the picture in the output's folder, whatever
    // folders the input gave with it.
    QString name = QFileInfo(picture.name).fileName();
    // The listed marks cannot stand in a Windows file name, and the name becomes part of the path
    // recorded in the question file, which is Windows-1251. "a:b.png" becomes "a_b.png".
    for (QChar& c : name) {
        if (!codepage::isFieldCharacter(c.unicode()) || QStringView(u"/\\:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    // A leading dot would make the file hidden on Unix systems, and an empty name is no name at
    // all: ".png" becomes "picture.png".
    if (name.isEmpty() || name.startsWith(u'.')) {
        name = QStringLiteral("picture") + name;
    }
    // Names are compared in lower case, because some file systems take "map.png" and "Map.png" for
    // the same file. If question 4 brings "Map.png" after another's "map.png", it gets
    // "Q4-Map.png".
    if (used.contains(name.toLower())) {
        name = QStringLiteral("Q%1-").arg(number) + name;
    }
    used.insert(name.toLower());
    return name;
}

// The scores of an item whose values are fractions, at a grade; nothing when
// one is not whole or beyond 32 bits.
std::optional<std::vector<qint32>> scoresAt(const Item& item, double grade) {
    // Points are taken as they are, with the caller passing 1 as the grade; fractions are
    // multiplied by the grade. Fractions 1 and 0.5 give 4 and 2 at grade 4, but nothing at grade
    // 1, since a single score that does not fit fails the whole item.
    std::vector<qint32> scores;
    for (const ItemOption& option : item.options) {
        const std::optional<qint64> whole =
            formats::wholeNumber(item.points ? option.value : option.value * grade, grade);
        if (!whole || *whole < std::numeric_limits<qint32>::min() ||
            *whole > std::numeric_limits<qint32>::max()) {
            return std::nullopt;
        }
        scores.push_back(static_cast<qint32>(*whole));
    }
    return scores;
}

// The least scale (up to largestScale) at which the fraction gives a whole
// score: the denominator of the first convergent of its continued fraction
// that is whole within the tolerance. So it takes a few steps whatever the
// fraction, where trying every scale would take thousands for each option.
std::optional<qint64> leastScaleOf(double fraction) {
    // The sign has no bearing on the denominator, so the search works on the absolute value.
    const double x = std::fabs(fraction);
    if (!std::isfinite(x)) {
        return std::nullopt;
    }
    double rest = x;
    qint64 k = 1;          // the denominator of the convergent
    qint64 previousK = 0;  // and of the one before
    // For 0.4 the denominators run 1, 2, 5: 0.4 is not whole; rest becomes 2.5, so a is 2 and k is
    // 2, giving 0.8; rest becomes 2, so k is 2 * 2 + 1 = 5, giving 2, and 5 is returned.
    for (int step = 0; step < 64; ++step) {
        if (formats::wholeNumber(x * static_cast<double>(k), static_cast<double>(k))) {
            return k;
        }
        const double part = rest - std::floor(rest);
        // With no fractional part left there is no further convergent, and dividing by it would
        // give a huge or infinite number. The bound also keeps rest small enough for the cast to
        // qint64 below.
        if (part < 1e-15) {
            return std::nullopt;
        }
        rest = 1 / part;
        const auto a = static_cast<qint64>(std::floor(rest));
        // Checked before the multiplication: with a and k both at most 10000, the next denominator
        // cannot overflow.
        if (a > largestScale) {
            return std::nullopt;
        }
        const qint64 next = a * k + previousK;
        previousK = k;
        k = next;
        if (k > largestScale) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The least scale at which every fraction of these items gives a whole score.
std::optional<qint64> leastScale(const std::vector<const Item*>& items) {
    // Starts at 1, which is also the answer when there are no items.
    qint64 scale = 1;
    for (const Item* item : items) {
        for (const ItemOption& option : item->options) {
            const std::optional<qint64> own = leastScaleOf(option.value);
            if (!own) {
                return std::nullopt;
            }
            // The least common multiple keeps every earlier fraction whole: 1/2 asks for 2 and 1/3
            // for 3, which makes 6. Testing the bound at each step keeps the next product far from
            // overflowing.
            scale = std::lcm(scale, *own);
            if (scale > largestScale) {
                return std::nullopt;
            }
        }
    }
    return scale;
}

// An accepted item on its way into the question file. Its options and picture are set when it is
// taken, its lines only in layOutTexts. pictureName is empty when there is no picture to write,
// and the writing steps go by that.
struct Taken {
    questionfile::Question question;
    QString pictureName;  // the picture to write beside the output, if any
};

// Takes items into a question file. The work is in run: each item is taken, dropped or put aside
// because of its scores, then those put aside are settled, the report is made, and write follows
// if nothing forbids it. Items are kept by pointer and looked up by number, so the vector given to
// run must stay unchanged meanwhile and its numbers must differ.
class Importer {
public:
    Importer(const ConvertOptions& options, ConvertOutcome& outcome)
        : options_(options), outcome_(outcome) {
        const QFileInfo out(options.output);
        // The folder is absolute because the picture paths built on it are recorded in the
        // question file. Only the last suffix is dropped: "week.1.tst" has its pictures in
        // "week.1.files".
        pictureFolder_ =
            out.absoluteDir().filePath(out.completeBaseName() + QStringLiteral(".files"));
    }

    void run(const std::vector<Item>& items) {
        std::vector<const Item*> unscaled;  // whose scores are not whole at the scale
        for (const Item& item : items) {
            sources_[item.number] = &item;
            take(item, unscaled);
        }
        if (!unscaled.empty()) {
            // The hint needs all items to have been seen, so these drops wait until here. It is
            // worked out from every item that depends on --scale, not just the failing ones: at
            // scale 2 an item with 1/2 fits and one with 1/3 does not, and the hint is 6, since 3
            // would spoil the first.
            const std::optional<qint64> least = leastScale(scaled_);
            const QString hint =
                least ? QCoreApplication::translate(
                            "convert", "--scale %1 makes every score of the input whole")
                            .arg(*least)
                      : QCoreApplication::translate(
                            "convert", "no scale up to %1 makes every score of the input whole")
                            .arg(largestScale);
            for (const Item* item : unscaled) {
                drop(*item, QCoreApplication::translate("convert",
                                                        "a score is not whole at --scale %1; %2")
                                .arg(options_.scale)
                                .arg(hint));
            }
        }
        // The map goes by question number, so a question dropped only just now still appears in
        // its place. All notes on one question share a line.
        for (const auto& [number, notes] : notes_) {
            const Item& item = *sources_[number];
            outcome_.report << reportLine(number, item.name, item.text,
                                          notes.join(QStringLiteral("; ")));
        }
        // Leaves written false and error empty. runConvert tells this case from a failed write by
        // just that, and then speaks of --skip.
        if (outcome_.dropped > 0 && !options_.skip) {
            return;
        }
        write();
    }

private:
    // Only counts and notes; leaving the item out is up to the caller, which returns at once. An
    // item is therefore dropped at most once, and dropped counts questions, not reasons.
    void drop(const Item& item, const QString& why) {
        ++outcome_.dropped;
        notes_[item.number] << QCoreApplication::translate("convert", "not taken: %1").arg(why);
    }
    void change(const Item& item, const QString& what) { notes_[item.number] << what; }

    // Runs the checks in order and stops at the first that fails, so the report gives one reason
    // for a dropped item. An item passing them all ends in taken_, one whose scores do not fit
    // --scale in unscaled.
    void take(const Item& item, std::vector<const Item*>& unscaled) {
        if (!item.refusal.isEmpty()) {
            return drop(item, item.refusal);
        }
        const auto count = static_cast<int>(item.options.size());
        if (count < 2 || count > 6) {
            return drop(item, QCoreApplication::translate(
                                  "convert", "it has %1 options; a question file holds 2 to 6")
                                  .arg(count));
        }
        // The text may hold line breaks, an option may not, hence the different flag in the two
        // calls.
        const QString badText = refusedCharacters(item.text, true);
        if (!badText.isEmpty()) {
            return drop(
                item,
                QCoreApplication::translate("convert", "Windows-1251 cannot hold %1").arg(badText));
        }
        for (const ItemOption& option : item.options) {
            const QString bad = refusedCharacters(option.text, false);
            if (!bad.isEmpty()) {
                return drop(item, QCoreApplication::translate(
                                      "convert", "Windows-1251 cannot hold %1 in an option")
                                      .arg(bad));
            }
        }
        // Points must be whole as they stand, and no scale can help them. Fractions are tried at
        // the item's own default grade and, failing that, at --scale: with default grade 3, a
        // third becomes 1; with default grade 1, a half fits only through a scale such as 2.
        std::optional<std::vector<qint32>> scores;
        if (item.points) {
            scores = scoresAt(item, 1);
            if (!scores) {
                return drop(item, QCoreApplication::translate(
                                      "convert", "a score is not a whole 32-bit number"));
            }
        } else if (item.defaultGrade > 0) {
            scores = scoresAt(item, item.defaultGrade);
        }
        if (!scores) {
            // Noted before the attempt and whatever comes of it, because the suggested scale must
            // suit the items that already fit as well.
            scaled_.push_back(&item);
            scores = scoresAt(item, static_cast<double>(options_.scale));
        }
        if (!scores) {
            // Not dropped yet: the reason is to name a scale that would do, which is known only
            // after the last item.
            unscaled.push_back(&item);
            return;
        }
        Taken taken;  // its lines are laid out with all others before the file is written
        for (size_t k = 0; k < item.options.size(); ++k) {
            taken.question.options.push_back({item.options[k].text, (*scores)[k]});
        }
        // Comes after every check, so an item that is not taken never claims a picture name that
        // another could use.
        takePicture(item, taken);
        taken_.emplace_back(item.number, std::move(taken));
    }

    void takePicture(const Item& item, Taken& taken) {
        if (item.pictures.empty()) {
            return;
        }
        // A question here has room for one picture. Losing the others is a change to report, not a
        // reason to drop the question.
        if (item.pictures.size() > 1) {
            change(item, QCoreApplication::translate(
                             "convert", "only its first picture is kept, %1 more left out")
                             .arg(item.pictures.size() - 1));
        }
        const QString name = pictureFileName(item.pictures.front(), item.number, usedNames_);
        const QString path = QDir::toNativeSeparators(QDir(pictureFolder_).filePath(name));
        // The path is stored in the question file, so Windows-1251 must hold all of it, the output
        // folder's names included. When it cannot, both picture fields stay empty and the question
        // goes on without a picture.
        if (!codepage::canHold(path)) {
            change(item,
                   QCoreApplication::translate(
                       "convert", "its picture is left out: Windows-1251 cannot hold the path %1")
                       .arg(path));
            return;
        }
        taken.question.picture = path;
        taken.pictureName = name;
    }

    // The order matters: texts are laid out, the folder and pictures are written, and the question
    // file comes last. A failure on the way thus leaves an existing question file as it was, and a
    // new one never names a picture that could not be written.
    void write() {
        if (taken_.empty()) {
            outcome_.error = QCoreApplication::translate("convert", "no question could be taken");
            return;
        }
        layOutTexts();
        QStringList lines;
        QStringList pictures;
        for (const auto& [number, taken] : taken_) {
            lines += questionfile::recordLines(taken.question);
            if (!taken.pictureName.isEmpty()) {
                pictures << taken.question.picture;
            }
        }
        // The folder is made only when a picture needs it; one that exists already counts as
        // success.
        if (!pictures.isEmpty() && !QDir().mkpath(pictureFolder_)) {
            outcome_.error = QCoreApplication::translate("convert", "the folder %1 cannot be made")
                                 .arg(pictureFolder_);
            return;
        }
        for (const auto& [number, taken] : taken_) {
            if (taken.pictureName.isEmpty()) {
                continue;
            }
            // The input is listed as untouchable, so a picture whose path is that of the input is
            // refused instead of replacing it. front is there to take, since pictureName is set
            // only for an item with pictures.
            const questionfile::WriteResult result = questionfile::writeFileBytes(
                taken.question.picture, sources_[number]->pictures.front().bytes, {options_.input});
            if (!result.ok) {
                outcome_.error = result.error;
                return;
            }
        }
        // The pictures just written join the input among the untouchable files, so the question
        // file cannot replace one of them either.
        const questionfile::WriteResult result = questionfile::writeQuestionFile(
            options_.output, lines, QStringList{options_.input} + pictures);
        if (!result.ok) {
            outcome_.error = result.error;
            return;
        }
        outcome_.written = true;
    }

    // Hands all texts over in one call and puts the results back by position, so taken_ must keep
    // its order between the two loops.
    void layOutTexts() {
        std::vector<QString> texts;
        texts.reserve(taken_.size());
        for (const auto& [number, taken] : taken_) {
            texts.push_back(sources_[number]->text);
        }
        std::vector<QStringList> lines = fieldLines().linesOfEach(texts);
        for (size_t i = 0; i < taken_.size(); ++i) {
            taken_[i].second.question.lines = std::move(lines[i]);
        }
    }

    const ConvertOptions& options_;
    ConvertOutcome& outcome_;
    QString pictureFolder_;
    // In lower case, as pictureFileName compares them.
    QSet<QString> usedNames_;
    std::map<int, QStringList> notes_;  // by question number, so the report keeps the input's order
    std::vector<std::pair<int, Taken>> taken_;
    // Points into the vector given to run, as scaled_ does.
    std::map<int, const Item*> sources_;
    std::vector<const Item*> scaled_;  // the items whose scores come from --scale
};

// ---------------------------------------------------------------- out of .tst

// Moodle's grades: p/q for q up to 6, tenths, 1/q for q up to 10, 1/20, and
// their negatives, within -100 % to 100 %.
const std::vector<std::pair<int, int>>& moodleFractions() {
    static const std::vector<std::pair<int, int>> list = [] {
        std::vector<std::pair<int, int>> made;
        auto add = [&](int p, int q) {
            // Reduced pairs make equal fractions compare equal: 2/4 becomes 1/2 and is listed
            // once. q is positive, so the sign stays with p, and 0/4 becomes 0/1.
            const int g = std::gcd(p, q);
            const std::pair<int, int> reduced{p / g, q / g};
            if (std::find(made.begin(), made.end(), reduced) == made.end()) {
                made.push_back(reduced);
            }
        };
        for (int q : {1, 2, 3, 4, 5, 6, 10}) {
            for (int p = -q; p <= q; ++p) {
                add(p, q);
            }
        }
        for (int q : {7, 8, 9, 10, 20}) {
            add(1, q);
            add(-1, q);
        }
        return made;
    }();
    return list;
}

bool isMoodleFraction(qint64 s, qint64 m) {
    // Multiplies crosswise in whole numbers, so no rounding can spoil the comparison: 2 of 6
    // matches 1/3 because 2 * 3 == 1 * 6. A 32-bit score times a denominator of at most 20 fits 64
    // bits easily. The top score m must be above 0, which the caller has made sure of.
    return std::any_of(moodleFractions().begin(), moodleFractions().end(),
                       [&](const auto& f) { return s * f.second == qint64{f.first} * m; });
}

// 0 is in the list itself, so it can serve as the start. 3 of 7, about 0.4286, gives 0.4; anything
// below -1 gives -1, the lowest there is.
double nearestMoodleFraction(double value) {
    double best = 0;
    for (const auto& [p, q] : moodleFractions()) {
        const double f = static_cast<double>(p) / q;
        if (std::fabs(f - value) < std::fabs(best - value)) {
            best = f;
        }
    }
    return best;
}

// Six significant digits, without trailing zeros: 2/3 is shown as 66.6667%, a half as 50%.
QString shownPercent(double fraction) {
    return QString::number(fraction * 100, 'g', 6) + QLatin1Char('%');
}

// The test for empty comes first because front and back need at least one character.
bool hasOuterBlanks(const QString& text) {
    return !text.isEmpty() &&
           (formats::isTrimmedBlank(text.front()) || formats::isTrimmedBlank(text.back()));
}

// Either picture is set and problem is empty, or picture is empty and problem says why, as the end
// of a report note.
struct LoadedPicture {
    std::optional<Picture> picture;
    QString problem;
};

// The picture a question file names, as PNG where it is a BMP or an icon.
LoadedPicture loadPicture(const QString& recorded, const QString& lookupFolder) {
    QString path = recorded;
    // The lookup folder is used only when the recorded path leads to no file. The path may come
    // from Windows, so it is split at both kinds of slash: "C:\pics\map.png" is looked up as
    // "map.png" on any system.
    if (!QFileInfo(path).isFile() && !lookupFolder.isEmpty()) {
        const QString name = recorded.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        path = QDir(lookupFolder).filePath(name);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Told by the suffix before the file is looked for, so a metafile is reported as such even
    // when it is missing.
    if (suffix == u"wmf" || suffix == u"emf") {
        return {std::nullopt, QCoreApplication::translate(
                                  "convert", "its picture %1 is a metafile, which cannot be read")
                                  .arg(recorded)};
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {
            std::nullopt,
            QCoreApplication::translate("convert", "its picture %1 cannot be found").arg(recorded)};
    }
    QFile file(path);
    // The size is tested first, so a file that is too large is not even opened.
    if (info.size() > maxPictureBytes || !file.open(QIODevice::ReadOnly)) {
        return {
            std::nullopt,
            QCoreApplication::translate("convert", "its picture %1 cannot be read").arg(recorded)};
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader sees only bytes and no file name, so the format is told from the content. It
    // opens the buffer itself.
    QImageReader reader(&buffer);
    const QByteArray kind = reader.format();
    QString name = info.fileName();
    // These go out byte for byte, with nothing decoded or compressed again.
    if (kind == "png" || kind == "jpeg" || kind == "gif") {
        return {Picture{name, bytes}, QString()};
    }
    // These are decoded and saved as PNG, and the name follows: "logo.bmp" becomes "logo.png". If
    // either step fails, the return at the end reports the picture as unreadable, like one of any
    // other format.
    if (kind == "bmp" || kind == "ico" || kind == "cur") {
        const QImage image = reader.read();
        QByteArray png;
        QBuffer out(&png);
        if (!image.isNull() && out.open(QIODevice::WriteOnly) && image.save(&out, "PNG")) {
            return {Picture{info.completeBaseName() + QStringLiteral(".png"), png}, QString()};
        }
    }
    return {std::nullopt,
            QCoreApplication::translate("convert", "its picture %1 cannot be read").arg(recorded)};
}

// Takes the questions of a question file into another format. run makes an item of each question,
// with its notes and perhaps a refusal, and passes all the accepted ones to write together, since
// the output is a single file.
class Exporter {
public:
    Exporter(const ConvertOptions& options, ConvertOutcome& outcome)
        : options_(options), outcome_(outcome) {}

    void run(const std::vector<questionfile::Question>& questions) {
        std::vector<QStringList> lines;
        lines.reserve(questions.size());
        for (const questionfile::Question& question : questions) {
            lines.push_back(question.lines);
        }
        // Displayed lines are turned back into running text for all questions in one call;
        // texts[i] belongs to questions[i].
        const std::vector<QString> texts = fieldLines().textOfEach(lines);
        std::vector<Item> items;
        for (size_t i = 0; i < questions.size(); ++i) {
            // Questions are numbered from 1 by their place in the file, and a refused one keeps
            // its number, so the report fits the input.
            std::optional<Item> item = make(questions[i], texts[i], static_cast<int>(i) + 1);
            if (item) {
                items.push_back(std::move(*item));
            }
        }
        if (outcome_.dropped > 0 && !options_.skip) {
            return;
        }
        write(items);
    }

private:
    // changes lists what is lost or altered in a question that is still written; a refusal that is
    // not empty drops the question.
    struct Notes {
        QStringList changes;
        QString refusal;
    };

    // Each step is skipped once there is a refusal. The picture comes last, so a refused question
    // is spared the loading and claims no picture name. The refusal is added behind the changes
    // noted so far, and all of them make one report line.
    std::optional<Item> make(const questionfile::Question& question, const QString& text,
                             int number) {
        Item item;
        item.number = number;
        item.text = text;
        Notes notes;
        if (options_.to == Format::Qti21) {
            item.points = true;
            for (const questionfile::Option& option : question.options) {
                item.options.push_back({option.text, static_cast<double>(option.score)});
            }
        } else {
            fractions(question, item, notes);
        }
        if (notes.refusal.isEmpty()) {
            formatRules(item, notes);
        }
        if (notes.refusal.isEmpty() && !question.picture.isEmpty()) {
            picture(question.picture, item, notes);
        }
        if (!notes.refusal.isEmpty()) {
            ++outcome_.dropped;
            notes.changes
                << QCoreApplication::translate("convert", "not taken: %1").arg(notes.refusal);
        }
        if (!notes.changes.isEmpty()) {
            outcome_.report << reportLine(number, QString(), item.text,
                                          notes.changes.join(QStringLiteral("; ")));
        }
        return notes.refusal.isEmpty() ? std::optional<Item>(std::move(item)) : std::nullopt;
    }

    // Fractions of the top score M, as Moodle accepts them.
    void fractions(const questionfile::Question& question, Item& item, Notes& notes) {
        // Starts below every possible score, so that the first one replaces it even when all are
        // negative: -3 and -1 give -1.
        qint64 top = std::numeric_limits<qint64>::min();
        for (const questionfile::Option& option : question.options) {
            top = std::max<qint64>(top, option.score);
        }
        const bool allTop =
            std::all_of(question.options.begin(), question.options.end(),
                        [&](const questionfile::Option& o) { return o.score == top; });
        // The top score becomes the question's grade, which keeps the scores recoverable: 3, 1 and
        // 0 go out as grade 3 with fractions 1, 1/3 and 0. A top of 0 or less cannot be a grade,
        // so 1 stands in.
        item.defaultGrade = top > 0 ? static_cast<double>(top) : 1;
        if (top <= 0 || allTop) {
            const QString why =
                top <= 0
                    ? QCoreApplication::translate("convert", "its highest score is %1, not above 0")
                          .arg(top)
                    : QCoreApplication::translate("convert", "every option has its highest score");
            if (!options_.nearest) {
                notes.refusal =
                    why +
                    QCoreApplication::translate(
                        "convert",
                        " (--grades nearest writes it with only its first best option right)");
                return;
            }
            // The first best option is the right one, all others are wrong.
            bool first = true;
            for (const questionfile::Option& option : question.options) {
                // first stays true until a top score has been seen: scores -1, 0, 0 give the
                // values 0, 1, 0. The value is read before first changes, otherwise no option
                // would be right.
                const double value = option.score == top && first ? 1.0 : 0.0;
                first = first && option.score != top;
                item.options.push_back({option.text, value});
            }
            notes.changes << why +
                                 QCoreApplication::translate(
                                     "convert", "; written with only its first best option right");
            return;
        }
        for (const questionfile::Option& option : question.options) {
            double value = static_cast<double>(option.score) / static_cast<double>(top);
            // The test uses the whole numbers; value is a rounded double, used for writing and for
            // the messages. 2 of 7 is no such fraction: it is refused as 28.5714% or, with
            // --grades nearest, written as 30%.
            if (!isMoodleFraction(option.score, top)) {
                if (!options_.nearest) {
                    notes.refusal = QCoreApplication::translate(
                                        "convert",
                                        "score %1 of %2 is %3, a fraction Moodle does not accept "
                                        "(--grades nearest takes the nearest)")
                                        .arg(option.score)
                                        .arg(top)
                                        .arg(shownPercent(value));
                    return;
                }
                const double nearest = nearestMoodleFraction(value);
                notes.changes << QCoreApplication::translate(
                                     "convert", "score %1 of %2 written as %3 instead of %4")
                                     .arg(option.score)
                                     .arg(top)
                                     .arg(shownPercent(nearest), shownPercent(value));
                value = nearest;
            }
            item.options.push_back({option.text, value});
        }
    }

    // Applies what the target format cannot carry, after the fractions are set. It may refuse the
    // question, change option values or only note a loss. QTI passes untouched.
    void formatRules(Item& item, Notes& notes) {
        if (options_.to == Format::Qti21) {
            return;
        }
        for (const ItemOption& option : item.options) {
            if (option.text.trimmed().isEmpty()) {
                notes.refusal = QCoreApplication::translate(
                    "convert", "an option has no text, and Moodle drops such options");
                return;
            }
        }
        if (options_.to == Format::Aiken) {
            // Asked before the loop below, so that it judges the fractions as they are and not
            // after they have been set to 0.
            notes.refusal = formats::aikenRefusal(item);
            if (!notes.refusal.isEmpty()) {
                return;
            }
            // Only right and wrong remain: values 1, 0.5 and -0.5 become 1, 0 and 0. Each changed
            // option adds the same note, and the duplicates are removed afterwards.
            for (ItemOption& option : item.options) {
                if (option.value != 1 && option.value != 0) {
                    option.value = 0;
                    notes.changes << QCoreApplication::translate(
                        "convert", "the scores of its wrong options are lost");
                }
            }
            notes.changes.removeDuplicates();
        }
        bool blanks = hasOuterBlanks(item.text);
        for (const ItemOption& option : item.options) {
            blanks = blanks || hasOuterBlanks(option.text);
        }
        // For Aiken the blanks around each line of the text count too, not just those at its two
        // ends.
        if (options_.to == Format::Aiken) {
            for (const QString& line : item.text.split(QLatin1Char('\n'))) {
                blanks = blanks || hasOuterBlanks(line);
            }
        }
        if (blanks) {
            notes.changes << QCoreApplication::translate(
                "convert", "blanks at the start or end of a text are lost");
        }
    }

    void picture(const QString& recorded, Item& item, Notes& notes) {
        if (options_.to == Format::Gift || options_.to == Format::Aiken) {
            notes.changes << QCoreApplication::translate(
                "convert", "its picture is left out: the format holds no pictures");
            return;
        }
        LoadedPicture loaded = loadPicture(recorded, options_.pictures);
        // A picture that cannot be loaded never costs the question; it is written without one and
        // the report says why.
        if (!loaded.picture) {
            notes.changes << loaded.problem +
                                 QCoreApplication::translate("convert", "; it goes without");
            return;
        }
        // Every picture of the output under a name of its own.
        QString name = loaded.picture->name;
        // Compared without regard to case, as on import. Two questions naming the same file each
        // get a copy: "map.png" for the first and, for question 5, "Q5-map.png".
        if (usedNames_.contains(name.toLower())) {
            name = QStringLiteral("Q%1-").arg(item.number) + name;
        }
        usedNames_.insert(name.toLower());
        loaded.picture->name = name;
        item.pictures.push_back(*loaded.picture);
    }

    void write(const std::vector<Item>& items) {
        if (items.empty()) {
            outcome_.error = QCoreApplication::translate("convert", "no question could be written");
            return;
        }
        QByteArray bytes;
        switch (options_.to) {
            case Format::Gift:
                bytes = formats::writeGift(items);
                break;
            case Format::Aiken:
                bytes = formats::writeAiken(items);
                break;
            case Format::MoodleXml:
                bytes = formats::writeMoodleXml(items);
                break;
            case Format::Qti21: {
                // writeQti can fail, and is given outcome_.error to say why, so nothing is left to
                // do here but return.
                const std::optional<QByteArray> package = formats::writeQti(items, &outcome_.error);
                if (!package) {
                    return;
                }
                bytes = *package;
                break;
            }
            // runConvert lets only one side be a question file, and an Exporter runs when that
            // side is the input. The case is here to keep the switch complete.
            case Format::Tst:
                break;
        }
        // Naming the input as untouchable keeps an output path that leads to the same file from
        // replacing it.
        const questionfile::WriteResult result =
            questionfile::writeFileBytes(options_.output, bytes, {options_.input});
        if (!result.ok) {
            outcome_.error = result.error;
            return;
        }
        outcome_.written = true;
    }

    const ConvertOptions& options_;
    ConvertOutcome& outcome_;
    QSet<QString> usedNames_;
};

// convert reads question files by another way before it comes here, so the empty reading stands
// for no real input.
formats::Reading readItems(Format format, const QByteArray& bytes) {
    switch (format) {
        case Format::Gift:
            return formats::readGift(bytes);
        case Format::Aiken:
            return formats::readAiken(bytes);
        case Format::MoodleXml:
            return formats::readMoodleXml(bytes);
        case Format::Qti21:
            return formats::readQti(bytes);
        case Format::Tst:
            break;
    }
    return {};
}

}  // namespace

ConvertOutcome convert(const ConvertOptions& options) {
    ConvertOutcome outcome;
    // The reason for a failed read goes straight into outcome.error, so the outcome can be
    // returned as it is.
    const std::optional<QByteArray> bytes = readInputFile(options.input, &outcome.error);
    if (!bytes) {
        return outcome;
    }
    if (options.from == Format::Tst) {
        const questionfile::ReadResult read = questionfile::readQuestionFile(*bytes);
        // An error in the file stops the whole conversion, even with --skip, which covers only
        // single questions that do not fit the other format.
        if (read.hasErrors()) {
            outcome.error =
                QCoreApplication::translate(
                    "convert", "%1 is not a sound question file; tstconv check %1 says why")
                    .arg(options.input);
            return outcome;
        }
        Exporter(options, outcome).run(read.questions);
        return outcome;
    }
    const formats::Reading reading = readItems(options.from, *bytes);
    if (!reading.error.isEmpty()) {
        outcome.error = QCoreApplication::translate("convert", "%1 cannot be read: %2")
                            .arg(options.input, reading.error);
        return outcome;
    }
    // The Importer keeps pointers to these items, so reading has to outlive it, as it does here.
    Importer(options, outcome).run(reading.items);
    return outcome;
}

// The report goes to out, whatever the end result, and the reasons for writing nothing go to err.
int runConvert(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString tryHelp =
        QCoreApplication::translate("convert", "Try \"tstconv convert --help\".");
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "convert",
        "Converts questions between a question file (.tst) and GIFT, Aiken, Moodle XML or a "
        "QTI 2.1 package (.zip). The formats come from the extensions (.tst, .gift, .xml, .zip) "
        "or from --from and --to. A question that cannot be converted is named in the report, "
        "and then nothing is written unless --skip is given."));
    parser.addPositionalArgument(QStringLiteral("IN"),
                                 QCoreApplication::translate("convert", "the file to read"));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QCoreApplication::translate("convert", "the file to write"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("convert", "Print this help."));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QCoreApplication::translate("convert",
                                    "The format of IN: tst, gift, aiken, moodlexml or qti21."),
        QStringLiteral("format"));
    const QCommandLineOption to(
        QStringLiteral("to"),
        QCoreApplication::translate("convert",
                                    "The format of OUT: tst, gift, aiken, moodlexml or qti21."),
        QStringLiteral("format"));
    const QCommandLineOption skip(
        QStringLiteral("skip"),
        QCoreApplication::translate("convert",
                                    "Write the other questions when one cannot be converted."));
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QCoreApplication::translate("convert",
                                    "The score of a 100 % answer coming from GIFT, Aiken or Moodle "
                                    "XML without a whole default grade (default 1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption grades(
        QStringLiteral("grades"),
        QCoreApplication::translate("convert",
                                    "exact (the default): refuse a score that Moodle has no "
                                    "fraction for; nearest: take the nearest one and report it."),
        QStringLiteral("mode"), QStringLiteral("exact"));
    const QCommandLineOption pictures(
        QStringLiteral("pictures"),
        QCoreApplication::translate("convert",
                                    "Look up a picture that is not at its path by its file "
                                    "name in this folder."),
        QStringLiteral("folder"));
    parser.addOptions({help, from, to, skip, scale, grades, pictures});
    // The first entry stands where parse expects the program's name and is skipped.
    if (!parser.parse(QStringList{QStringLiteral("convert")} + args)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    if (parser.isSet(help)) {
        out << helpText(
            parser, QCoreApplication::translate("convert", "tstconv convert [options] IN OUT"),
            {{QStringLiteral("tstconv convert course.gift quiz.tst"),
              QCoreApplication::translate("convert",
                                          "takes the questions of a GIFT file into quiz.tst")},
             {QStringLiteral("tstconv convert --scale 2 --skip bank.xml quiz.tst"),
              QCoreApplication::translate(
                  "convert", "takes what it can of a Moodle XML file, a right answer worth 2")},
             {QStringLiteral("tstconv convert quiz.tst quiz.zip"),
              QCoreApplication::translate("convert",
                                          "writes quiz.tst as a QTI 2.1 package, losing nothing")},
             {QStringLiteral("tstconv convert --grades nearest quiz.tst quiz.xml"),
              QCoreApplication::translate(
                  "convert",
                  "writes Moodle XML, moving scores to the nearest fraction Moodle has")}});
        return clean;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        err << QCoreApplication::translate("convert",
                                           "tstconv convert takes two files, IN and OUT.")
            << u'\n' << tryHelp << u'\n';
        return usage;
    }
    ConvertOptions options;
    options.input = files.at(0);
    options.output = files.at(1);
    // An option that is given wins over the file's suffix, even when its value is wrong: then
    // there is no falling back on the suffix. Either failure is reported here, so the caller only
    // has to stop.
    const auto formatOf = [&](const QCommandLineOption& option,
                              const QString& path) -> std::optional<Format> {
        if (parser.isSet(option)) {
            const std::optional<Format> named = formatNamed(parser.value(option));
            if (!named) {
                err << QCoreApplication::translate(
                           "convert",
                           "unknown format %1; the formats are tst, gift, aiken, moodlexml and "
                           "qti21")
                           .arg(parser.value(option))
                    << u'\n';
            }
            return named;
        }
        const std::optional<Format> guessed = formatOfPath(path);
        if (!guessed) {
            err << QCoreApplication::translate(
                       "convert",
                       "the format of %1 cannot be told from its name; give it with --from or --to")
                       .arg(path)
                << u'\n';
        }
        return guessed;
    };
    // Both formats are worked out before either is tested, so a command line with two mistakes
    // gets both messages.
    const std::optional<Format> inFormat = formatOf(from, options.input);
    const std::optional<Format> outFormat = formatOf(to, options.output);
    if (!inFormat || !outFormat) {
        return usage;
    }
    options.from = *inFormat;
    options.to = *outFormat;
    // True when both sides are .tst and also when neither is. GIFT to Moodle XML therefore takes
    // two runs, with a question file in between.
    if ((options.from == Format::Tst) == (options.to == Format::Tst)) {
        err << QCoreApplication::translate(
                   "convert",
                   "one side of a conversion must be a question file (.tst), and only one")
            << u'\n';
        return 2;
    }
    bool scaleOk = false;
    // The option's default of 1 is parsed the same way when --scale is absent. The upper bound is
    // that of a 32-bit score, since a fully right answer is worth the scale itself.
    options.scale = parser.value(scale).toLongLong(&scaleOk);
    if (!scaleOk || options.scale < 1 || options.scale > std::numeric_limits<qint32>::max()) {
        err << QCoreApplication::translate("convert", "--scale takes a whole number from 1 up.")
            << u'\n';
        return usage;
    }
    // Without --grades the default, exact, applies and nearest stays false.
    if (parser.isSet(grades) && parser.value(grades) != u"nearest" &&
        parser.value(grades) != u"exact") {
        err << QCoreApplication::translate("convert", "--grades takes exact or nearest") << u'\n';
        return 2;
    }
    options.nearest = parser.value(grades) == u"nearest";
    options.skip = parser.isSet(skip);
    options.pictures = parser.value(pictures);

    const ConvertOutcome outcome = convert(options);
    // Printed before the outcome is judged, so the reasons for dropped questions appear even when
    // nothing was written.
    for (const QString& line : outcome.report) {
        out << line << u'\n';
    }
    if (!outcome.error.isEmpty()) {
        err << QCoreApplication::translate("convert", "Nothing written: %1").arg(outcome.error)
            << u'\n';
        return 1;
    }
    // With no error text, the one way to get here is a dropped question without --skip.
    if (!outcome.written) {
        err << QCoreApplication::translate(
                   "convert", "Nothing written: %n question(s) not taken; --skip writes the others",
                   nullptr, outcome.dropped)
            << u'\n';
        return 1;
    }
    // Questions left out under --skip do not change the code; only the report tells of them.
    return 0;
}

}  // namespace tstconv
