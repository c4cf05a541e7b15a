#include "import.h"

#include "questionfile/codepage.h"
#include "questionfile/disk.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/question.h"
#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "questionlayout/questionlayout.h"
#include "tstconv/fieldlines.h"
#include "tstconv/formats/inparallel.h"
#include "tstconv/namedpicture.h"
#include "tstconv/picturefolder.h"
#include "tstconv/pictures.h"
#include "tstconv/report.h"
#include "tstconv/scale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <future>
#include <limits>
#include <list>
#include <map>
#include <utility>

namespace tstconv {
namespace {

using formats::Item;
using formats::ItemOption;
using formats::Picture;

struct Taken {
    questionfile::Question question;
    QString pictureName;   // the picture to write beside the output, if any
    bool laidOut = false;  // its lines were laid out as the input was read
};

// Why the characters of a text cannot go into the question file, or nothing
// when they can. A tab can: the code page and the field both hold it. A
// control character has a byte but is no text of the window's fields.
QString characterRefusal(const QString& text, bool lineBreaks) {
    // Most texts are taken whole: they are looked at once, unit by unit.
    if (std::all_of(text.begin(), text.end(), [&](QChar c) {
            return c == u'\t' || (lineBreaks && c == u'\n') ||
                   codepage::isFieldCharacter(c.unicode());
        })) {
        return QString();
    }
    QStringList controls;
    QString rest;
    for (const QChar c : text) {
        if (c == u'\t' || (lineBreaks && c == u'\n')) {
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            const QString code = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            if (!controls.contains(code.toUpper())) {
                controls << code.toUpper();
            }
        } else {
            rest += c;
        }
    }
    if (!controls.isEmpty()) {
        return QCoreApplication::translate(
                   "convert",
                   "it holds the control character %1, which no field of the window "
                   "takes")
            .arg(controls.join(QStringLiteral(", ")));
    }
    const QString bad = refusedCharacters(rest, lineBreaks);
    return bad.isEmpty()
               ? QString()
               : QCoreApplication::translate("convert", "Windows-1251 cannot hold %1").arg(bad);
}

// The characters of the first paragraph of the text that is longer than the question field
// holds, else of its longest paragraph.
qsizetype longestParagraphOf(QStringView text) {
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = text.size();
        }
        if (end - start > longestParagraph) {
            return end - start;
        }
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

class Importer {
public:
    Importer(const ConvertOptions& options, ConvertOutcome& outcome)
        : options_(options),
          outcome_(outcome),
          folder_(options.output),
          usedNames_(folder_.takenNames()) {}

    void run(std::vector<Item> read) {
        items_ = std::move(read);
        std::vector<Item>& items = items_;
        // What each item alone decides is found on all cores; what follows the
        // input's order (notes, pictures, the report) here.
        std::vector<Checked> checks(items.size());
        formats::forEachIndex(items.size(), [&](size_t i) { checks[i] = checked(items[i]); });
        std::vector<const Item*> unscaled;  // whose scores are not whole at the scale
        taken_.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            sources_.insert_or_assign(sources_.end(), item.number, &item);
            for (const QString& note : item.notes) {
                change(item, note);
            }
            take(item, checks[i], unscaled);
        }
        checks.clear();
        if (!unscaled.empty()) {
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
        // The file is made before the report, which holds what check says of it.
        const bool made = (outcome_.dropped == 0 || options_.skip) && makeBytes();
        for (const auto& [number, notes] : notes_) {
            const Item& item = *sources_[number];
            outcome_.report << placed(
                item, reportLine(number, item.name, item.text, notes.join(QStringLiteral("; "))));
        }
        if (made) {
            write();
        }
        formats::releaseInParallel(taken_);  // made on all cores, and let go so
        formats::releaseInParallel(items_);
    }

private:
    // A line that names the item's place in the input first: "quiz.xlsx:Лист1!D14: ".
    QString placed(const Item& item, const QString& line) const {
        if (item.place.isEmpty()) {
            return line;
        }
        return QStringLiteral("%1:%2: %3").arg(reportedFileName(options_.input), item.place, line);
    }

    void drop(const Item& item, const QString& why) {
        ++outcome_.dropped;
        notes_[item.number] << QCoreApplication::translate("convert", "not taken: %1").arg(why);
    }
    void change(const Item& item, const QString& what) { notes_[item.number] << what; }

    // What the rules make of an item on its own: why it is not taken, or its scores.
    struct Checked {
        QString refusal;
        bool scored = false;              // its scores are whole
        bool scaled = false;              // they come from --scale
        questionfile::Question question;  // its options at their scores, where it has them
    };

    Checked checked(const Item& item) const {
        Checked made;
        made.refusal = refusal(item);
        if (!made.refusal.isEmpty()) {
            return made;
        }
        std::optional<std::vector<qint32>> scores;
        if (item.points) {
            scores = scoresAt(item, 1);
            if (!scores) {
                made.refusal =
                    QCoreApplication::translate("convert", "a score is not a whole 32-bit number");
                return made;
            }
        } else {
            if (item.defaultGrade > 0) {
                scores = scoresAt(item, item.defaultGrade);
            }
            if (!scores) {
                made.scaled = true;
                scores = scoresAt(item, static_cast<double>(options_.scale));
            }
        }
        made.scored = scores.has_value();
        if (scores) {
            for (size_t k = 0; k < item.options.size(); ++k) {
                made.question.options.push_back({item.options[k].text, (*scores)[k]});
            }
        }
        return made;
    }

    // Why the item cannot go into the question file, or nothing.
    static QString refusal(const Item& item) {
        if (!item.refusal.isEmpty()) {
            return item.refusal;
        }
        const auto count = static_cast<int>(item.options.size());
        if (count < 2 || count > 6) {
            return QCoreApplication::translate("convert",
                                               "it has %1 options; a question file holds 2 to 6")
                .arg(count);
        }
        if (const qsizetype longest = longestParagraphOf(item.text); longest > longestParagraph) {
            return QCoreApplication::translate("convert",
                                               "a paragraph of its text has %1 characters; the "
                                               "question field holds %2 a paragraph")
                .arg(longest)
                .arg(longestParagraph);
        }
        for (const ItemOption& option : item.options) {
            if (option.text.size() > longestOptionText) {
                return QCoreApplication::translate(
                           "convert", "an option has %1 characters; an option field holds %2")
                    .arg(option.text.size())
                    .arg(longestOptionText);
            }
        }
        if (const QString bad = characterRefusal(item.text, true); !bad.isEmpty()) {
            return bad;
        }
        for (const ItemOption& option : item.options) {
            if (const QString bad = characterRefusal(option.text, false); !bad.isEmpty()) {
                return QCoreApplication::translate("convert", "%1 in an option").arg(bad);
            }
        }
        return QString();
    }

    void take(Item& item, Checked& checks, std::vector<const Item*>& unscaled) {
        if (!checks.refusal.isEmpty()) {
            return drop(item, checks.refusal);
        }
        if (checks.scaled) {
            scaled_.push_back(&item);
        }
        if (!checks.scored) {
            unscaled.push_back(&item);
            return;
        }
        Taken taken;  // its lines, unless laid out as it was read, are laid out before the write
        taken.question = std::move(checks.question);
        if (item.lines) {
            taken.question.lines = std::move(*item.lines);
            taken.laidOut = true;
        }
        takePicture(item, taken);
        taken_.emplace_back(item.number, std::move(taken));
    }

    // The first picture of the item that can be had: one the text only
    // names is looked up, and one not found is told.
    // Both live as long as the importer, so that their bytes can be shared.
    const Picture* firstPicture(const Item& item) {
        for (size_t k = 0; k < item.pictures.size(); ++k) {
            const Picture& picture = item.pictures[k];
            const Picture* found = &picture;
            if (!picture.source.isEmpty()) {
                const FoundPicture named =
                    findNamedPicture(picture, options_.input, options_.pictures);
                if (!named.picture) {
                    change(item, named.problem +
                                     QCoreApplication::translate("convert", "; it goes without"));
                    continue;
                }
                found = &found_.emplace_back(*named.picture);
            }
            if (k + 1 < item.pictures.size()) {
                change(item, QCoreApplication::translate(
                                 "convert", "only its first picture is kept, %1 more left out")
                                 .arg(item.pictures.size() - k - 1));
            }
            return found;
        }
        return nullptr;
    }

    void takePicture(const Item& item, Taken& taken) {
        if (!item.picturePath.isEmpty()) {
            // A path the input names is the question file's own, as it is.
            if (!refusedCharacters(item.picturePath, false).isEmpty()) {
                change(item, QCoreApplication::translate(
                                 "convert",
                                 "its picture is left out: Windows-1251 cannot hold the path %1")
                                 .arg(item.picturePath));
                return;
            }
            taken.question.picture = item.picturePath;
            return;
        }
        const Picture* picture = firstPicture(item);
        if (!picture) {
            return;
        }
        // The same picture in many questions (one file of a package that many
        // items show) is made and written once, and they all name it.
        const QByteArray& source = picture->bytes;
        const auto same = sharedPictures_.find({source.constData(), source.size()});
        if (same != sharedPictures_.end()) {
            taken.question.picture = same->second.path;
            taken.pictureName = same->second.name;
            return;
        }
        QString why;
        const std::optional<formats::Picture> shown = shownPicture(*picture, &why);
        if (shown && writtenBytes_ + shown->bytes.size() > maxPictureOutput) {
            change(item, QCoreApplication::translate(
                             "convert",
                             "its picture %1 is left out: the pictures of one conversion take "
                             "at most %2 MiB")
                             .arg(picture->name)
                             .arg(maxPictureOutput >> 20));
            return;
        }
        if (!shown) {
            change(item, QCoreApplication::translate("convert", "its picture %1 is left out: %2")
                             .arg(picture->name, why));
            return;
        }
        // A picture the folder holds already, from an earlier conversion, is taken as it is.
        const QString own = safePictureName(nameOfItsKind(*shown));
        const bool there =
            !writtenNames_.contains(own.toLower()) && folder_.holds(own, shown->bytes);
        const QString name = there ? own : uniqueName(own, item.number, usedNames_);
        writtenNames_.insert(name.toLower());
        const QString path = QDir::toNativeSeparators(QDir(folder_.path()).filePath(name));
        if (!codepage::canHold(path)) {
            change(item,
                   QCoreApplication::translate(
                       "convert", "its picture is left out: Windows-1251 cannot hold the path %1")
                       .arg(path));
            return;
        }
        taken.question.picture = path;
        taken.pictureName = name;
        writtenBytes_ += there ? 0 : shown->bytes.size();
        sharedPictures_[{source.constData(), source.size()}] = {name, path, shown->bytes, there};
    }

    // The file's bytes, laid out and encoded as the window writes them, and
    // read back as check reads them: its warnings go into the report by
    // question, and a question that would not read back is not taken.
    bool makeBytes() {
        layOutTexts();
        if (!taken_.empty()) {
            const AtOnce atOnce = madeAtOnce();
            if (atOnce != AtOnce::unsure) {
                return atOnce == AtOnce::made;
            }
        }
        for (;;) {
            if (taken_.empty()) {
                outcome_.error =
                    QCoreApplication::translate("convert", "no question could be taken");
                return false;
            }
            std::vector<int> firstLines;  // of each taken question in the file
            questionfile::OutputBuffer buffer;
            int line = 1;
            for (const auto& [number, taken] : taken_) {
                firstLines.push_back(line);
                for (const QString& text : questionfile::recordLines(taken.question)) {
                    if (!buffer.append(text)) {
                        outcome_.error =
                            QCoreApplication::translate(
                                "convert", "a line of question %1 cannot be written: %2")
                                .arg(number)
                                .arg(text);
                        return false;
                    }
                    ++line;
                }
            }
            runs_ = {buffer.bytes()};
            const questionfile::ReadResult back = questionfile::readQuestionFile(runs_.front());
            const auto questionAt = [&](int at) {
                const auto next = std::upper_bound(firstLines.begin(), firstLines.end(), at);
                return static_cast<size_t>(
                    std::max<std::ptrdiff_t>(next - firstLines.begin() - 1, 0));
            };
            const auto error = std::find_if(back.problems.begin(), back.problems.end(),
                                            [](const auto& problem) { return problem.error; });
            if (error != back.problems.end()) {
                // A text line the reader takes for a marker: that question cannot be held.
                const size_t index = questionAt(error->line);
                drop(*sources_[taken_[index].first],
                     QCoreApplication::translate("convert",
                                                 "the question file would not read it back: %1")
                         .arg(error->message));
                taken_.erase(taken_.begin() + static_cast<std::ptrdiff_t>(index));
                if (!options_.skip) {
                    return false;
                }
                continue;
            }
            for (const questionfile::FileProblem& problem : back.problems) {
                change(*sources_[taken_[questionAt(problem.line)].first],
                       QCoreApplication::translate("convert", "check warns: %1:%2: %3")
                           .arg(options_.output)
                           .arg(problem.line)
                           .arg(problem.message));
            }
            return true;
        }
    }

    enum class AtOnce { made, failed, unsure };

    // The file's bytes made on all cores, a run of questions each, with every
    // question read back alone. Where none of them gives a problem, the file read
    // back whole gives none either: each record ends where the reader ends one,
    // and what it tells of the whole file (a byte-order mark, UTF-8) it would tell
    // of a record too. Otherwise it is unsure, and the file is read back whole to
    // tell each problem at its line.
    AtOnce madeAtOnce() {
        struct Run {
            QByteArray bytes;
            qsizetype lines = 0;
            bool clean = true;
            std::optional<size_t> failed;  // the question with a line that cannot be written
            QString failedLine;
        };
        const size_t perRun = formats::questionsPerRun(taken_.size());
        std::vector<Run> runs((taken_.size() + perRun - 1) / perRun);
        formats::forEachRun(taken_.size(), perRun, [&](size_t begin, size_t end) {
            Run& run = runs[begin / perRun];
            for (size_t i = begin; i < end; ++i) {
                const qsizetype start = run.bytes.size();
                for (const QString& line : questionfile::recordLines(taken_[i].second.question)) {
                    if (!appendLine(run.bytes, line)) {
                        run.failed = i;
                        run.failedLine = line;
                        return;
                    }
                    ++run.lines;
                }
                const questionfile::ReadResult back = questionfile::readQuestionFile(
                    QByteArrayView(run.bytes).sliced(start), [](questionfile::Question&&, int) {});
                run.clean = run.clean && back.problems.empty() && back.unlistedErrors == 0 &&
                            back.unlistedWarnings == 0;
            }
        });
        qsizetype lines = 0;
        bool clean = true;
        for (const Run& run : runs) {
            if (run.failed) {
                outcome_.error = QCoreApplication::translate(
                                     "convert", "a line of question %1 cannot be written: %2")
                                     .arg(taken_[*run.failed].first)
                                     .arg(run.failedLine);
                return AtOnce::failed;
            }
            lines += run.lines;
            clean = clean && run.clean;
        }
        // The reader takes a file of more lines than an int counts for none.
        if (!clean || lines >= std::numeric_limits<int>::max() - 1) {
            return AtOnce::unsure;
        }
        runs_.clear();
        runs_.reserve(runs.size());
        for (Run& run : runs) {
            runs_.push_back(std::exchange(run.bytes, {}));
        }
        return AtOnce::made;
    }

    // The line's Windows-1251 bytes and CR LF after bytes, as the question file
    // holds them; false, with bytes as they were, where it cannot hold the line.
    static bool appendLine(QByteArray& bytes, QStringView line) {
        const qsizetype start = bytes.size();
        bytes.resize(start + line.size() + 2);
        char* out = bytes.data() + start;
        if (!codepage::encodeLineInto(line, out)) {
            bytes.resize(start);
            return false;
        }
        out[line.size()] = '\r';
        out[line.size() + 1] = '\n';
        return true;
    }

    // The pictures and the question file as one outcome: the pictures are
    // named only once all are on disk, and taken back when the file cannot
    // be written.
    void write() {
        QStringList pictures;
        for (const auto& [number, taken] : taken_) {
            if (!taken.pictureName.isEmpty()) {
                pictures << taken.question.picture;
            }
        }
        if (!pictures.isEmpty() && !stagePictures()) {
            return;
        }
        // The questions, all in the bytes now, are let go while the file is written;
        // a small file's after it, here: a thread started for them costs more.
        const auto letGo = items_.size() <= formats::questionsPerRun(items_.size())
                               ? std::launch::deferred
                               : std::launch::async;
        std::future<void> released = std::async(letGo, [this] {
            formats::releaseInParallel(taken_);
            sources_.clear();
            formats::releaseInParallel(items_);
        });
        // The runs of records go to the file one after another, never joined.
        const questionfile::WriteResult result = questionfile::writeFileWith(
            options_.output,
            [&](int fd) {
                return std::all_of(runs_.begin(), runs_.end(), [&](const QByteArray& run) {
                    return questionfile::disk::writeAll(fd, run);
                });
            },
            QStringList{options_.input} + pictures);
        released.get();
        if (!result.ok) {
            folder_.withdraw();
            qsizetype size = 0;
            for (const QByteArray& run : runs_) {
                size += run.size();
            }
            outcome_.error = writeError(options_.output, size, result.error);
            return;
        }
        folder_.settle();
        outcome_.written = true;
    }

    bool stagePictures() {
        if (const std::optional<QString> refusal = folder_.refusal()) {
            outcome_.error = *refusal;
            return false;
        }
        // What a killed conversion left: its temporary folder beside, and on file systems
        // without nameless files its half-written pictures inside the folder.
        removePictureLeftovers(QFileInfo(folder_.path()).absolutePath());
        if (QFileInfo(folder_.path()).isDir()) {
            questionfile::disk::removeLeftovers(folder_.path());
        }
        QSet<QString> named;  // by the questions that are written
        for (const auto& [number, taken] : taken_) {
            named.insert(taken.pictureName);
        }
        for (const auto& [source, picture] : sharedPictures_) {
            if (named.contains(picture.name) && !picture.there &&
                !folder_.stage(picture.name, picture.bytes, &outcome_.error)) {
                return false;
            }
        }
        sharedPictures_.clear();  // on disk now
        return folder_.place(&outcome_.error);
    }

    // The lines of the questions whose texts were not laid out as they were read.
    void layOutTexts() {
        std::vector<size_t> rest;
        std::vector<QString> texts;
        for (size_t i = 0; i < taken_.size(); ++i) {
            if (!taken_[i].second.laidOut) {
                rest.push_back(i);
                texts.push_back(sources_[taken_[i].first]->text);
            }
        }
        std::vector<QStringList> lines = sharedFieldLines().linesOfEach(texts);
        for (size_t k = 0; k < rest.size(); ++k) {
            taken_[rest[k]].second.question.lines = std::move(lines[k]);
        }
    }

    const ConvertOptions& options_;
    ConvertOutcome& outcome_;
    PictureFolder folder_;
    QSet<QString> usedNames_;           // the names the folder holds and those given in this run
    QSet<QString> writtenNames_;        // the names this run's questions point at
    std::map<int, QStringList> notes_;  // by question number, so the report keeps the input's order
    std::vector<Item> items_;
    std::vector<std::pair<int, Taken>> taken_;
    std::map<int, const Item*> sources_;
    std::vector<const Item*> scaled_;  // the items whose scores come from --scale
    std::vector<QByteArray> runs_;     // the question file's bytes, in runs of its questions
    // The pictures made so far, by the bytes they came from (shared, not copied, where
    // many items show one file), and the bytes they take.
    struct SharedPicture {
        QString name;
        QString path;
        QByteArray bytes;
        bool there = false;  // the folder holds it already
    };
    std::map<std::pair<const char*, qsizetype>, SharedPicture> sharedPictures_;
    std::list<Picture> found_;  // the pictures that questions only name, once found
    qint64 writtenBytes_ = 0;
};

}  // namespace

std::function<void(std::vector<formats::Item>& items)> layingOutAhead() {
    const FieldLines& fieldLines = sharedFieldLines();  // made here, before the threads ask
    return [&fieldLines](std::vector<Item>& items) {
        const questionlayout::Field field = questionlayout::questionField();
        for (Item& item : items) {
            // Only what may be taken: a refused text may be as long as the file.
            const size_t options = item.options.size();
            if (item.refusal.isEmpty() && options >= 2 && options <= 6 &&
                longestParagraphOf(item.text) <= longestParagraph) {
                item.lines = fieldLines.lines(item.text, field);
            }
        }
    };
}

void importItems(const ConvertOptions& options, std::vector<formats::Item> items,
                 ConvertOutcome& outcome) {
    Importer(options, outcome).run(std::move(items));
}

}  // namespace tstconv
