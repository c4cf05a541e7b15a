#include "export.h"

#include "questionfile/disk.h"
#include "questionfile/reader.h"
#include "questionfile/replace.h"
#include "questionfile/writer.h"
#include "tstconv/fieldlines.h"
#include "tstconv/formats/aiken.h"
#include "tstconv/formats/gift.h"
#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/moodle.h"
#include "tstconv/formats/moodlexml.h"
#include "tstconv/formats/qti.h"
#include "tstconv/formats/text.h"
#include "tstconv/officeformats.h"
#include "tstconv/pictures.h"
#include "tstconv/report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

namespace tstconv {
namespace {

using formats::Item;
using formats::ItemOption;

QString shownPercent(double fraction) {
    return QString::number(fraction * 100, 'g', 6) + QLatin1Char('%');
}

class Exporter {
public:
    Exporter(const ConvertOptions& options, ConvertOutcome& outcome)
        : options_(options), outcome_(outcome) {}
    ~Exporter() { settle(); }
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    // The next question of the file, in its order.
    void take(questionfile::Question&& question) {
        batch_.push_back(std::move(question));
        if (batch_.size() == batchSize) {
            handOver();
        }
    }

    // Waits for the batch being made: until then it may still change the outcome.
    void settle() {
        if (making_.valid()) {
            making_.get();
        }
    }

    // Writes the questions taken; nothing when a question was dropped, unless options.skip.
    void finish() {
        handOver();
        settle();
        if (outcome_.dropped == 0 || options_.skip) {
            write();
        }
        formats::releaseInParallel(items_);  // made on all cores, and let go so
    }

private:
    struct Notes {
        QStringList changes;
        QString refusal;
    };

    // The questions are made into items a batch at a time, their texts laid out on all
    // cores, so that a large file's questions are never all held at once; a package's
    // items go into it batch by batch and are let go.
    static constexpr size_t batchSize = 4096;

    // Each batch is made on a thread of its own while the reader reads the next
    // one, which would otherwise wait for it: one batch at a time, in their order.
    void handOver() {
        settle();
        making_ = std::async(std::launch::async,
                             [this, batch = std::exchange(batch_, {})] { makeBatch(batch); });
        batch_.reserve(batchSize);
    }

    void makeBatch(const std::vector<questionfile::Question>& batch) {
        std::vector<QStringList> lines;
        lines.reserve(batch.size());
        for (const questionfile::Question& question : batch) {
            lines.push_back(question.lines);
        }
        const std::vector<QString> texts = sharedFieldLines().textOfEach(lines);
        lines.clear();
        // What each question alone decides is made on all cores; its picture and
        // the report, which follow the order of the file, here.
        std::vector<Made> prepared(batch.size());
        formats::forEachIndex(batch.size(), [&](size_t i) {
            prepared[i] = prepare(batch[i], texts[i], taken_ + static_cast<int>(i) + 1);
        });
        taken_ += static_cast<int>(batch.size());
        std::vector<Item> made;
        made.reserve(batch.size());
        for (size_t i = 0; i < batch.size(); ++i) {
            if (complete(batch[i], prepared[i])) {
                made.push_back(std::move(prepared[i].item));
            }
        }
        prepared.clear();
        made_ += made.size();
        if (options_.to == Format::Qti21) {
            package_.add(std::move(made));
            return;
        }
        std::move(made.begin(), made.end(), std::back_inserter(items_));
    }

    struct Made {
        Item item;
        Notes notes;
    };

    // The item of a question with what its scores and the format's rules change.
    Made prepare(const questionfile::Question& question, const QString& text, int number) const {
        Made made;
        Item& item = made.item;
        Notes& notes = made.notes;
        item.number = number;
        item.text = text;
        if (options_.to == Format::Qti21 || isSheet(options_.to)) {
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
        return made;
    }

    // The question's picture and its line of the report; whether it is taken.
    bool complete(const questionfile::Question& question, Made& made) {
        Item& item = made.item;
        Notes& notes = made.notes;
        if (notes.refusal.isEmpty() && !question.picture.isEmpty()) {
            picture(question.picture, item, notes);
        }
        if (!notes.refusal.isEmpty()) {
            ++outcome_.dropped;
            notes.changes
                << QCoreApplication::translate("convert", "not taken: %1").arg(notes.refusal);
        }
        if (!notes.changes.isEmpty()) {
            outcome_.report << reportLine(item.number, QString(), item.text,
                                          notes.changes.join(QStringLiteral("; ")));
        }
        return notes.refusal.isEmpty();
    }

    // Fractions of the top score M, as Moodle accepts them.
    void fractions(const questionfile::Question& question, Item& item, Notes& notes) const {
        qint64 top = std::numeric_limits<qint64>::min();
        for (const questionfile::Option& option : question.options) {
            top = std::max<qint64>(top, option.score);
        }
        const bool allTop =
            std::all_of(question.options.begin(), question.options.end(),
                        [&](const questionfile::Option& o) { return o.score == top; });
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
            if (!formats::isMoodleFraction(option.score, top)) {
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
                const double nearest = formats::nearestMoodleFraction(value);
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

    // What the formats Moodle reads (all but QTI) cannot hold.
    void formatRules(Item& item, Notes& notes) const {
        if (options_.to == Format::Qti21 || isSheet(options_.to)) {
            return;
        }
        notes.refusal = formats::moodleRefusal(item);
        if (!notes.refusal.isEmpty()) {
            return;
        }
        if (options_.to == Format::Aiken) {
            if (formats::aikenJoinsLines(item)) {
                notes.changes << QCoreApplication::translate(
                    "convert", "its lines are written as one, the one line of an Aiken question");
            }
            notes.refusal = formats::aikenRefusal(item);
            if (!notes.refusal.isEmpty()) {
                return;
            }
            if (formats::aikenLosesScores(item)) {
                notes.changes << QCoreApplication::translate(
                    "convert", "the scores of its wrong options are lost");
            }
            notes.changes.removeDuplicates();
        }
        if (formats::moodleTrimsBlanks(item) ||
            (options_.to == Format::Aiken && formats::aikenTrimsBlanks(item))) {
            notes.changes << QCoreApplication::translate(
                "convert", "blanks at the start or end of a text are lost");
        }
    }

    void picture(const QString& recorded, Item& item, Notes& notes) {
        if (isSheet(options_.to)) {
            item.picturePath = recorded;  // a sheet names it as the question file does
            return;
        }
        if (options_.to == Format::Gift || options_.to == Format::Aiken) {
            notes.changes << QCoreApplication::translate(
                "convert", "its picture is left out: the format holds no pictures");
            return;
        }
        // A picture many questions name (the window keeps one for the rest of a run) is
        // read once: its bytes are shared, not copied for each question.
        auto known = loaded_.find(recorded);
        if (known == loaded_.end()) {
            known = loaded_
                        .emplace(recorded, loadPicture(recorded, QFileInfo(options_.input).dir(),
                                                       options_.pictures))
                        .first;
        }
        LoadedPicture loaded = known->second;
        if (!loaded.picture) {
            notes.changes << loaded.problem +
                                 QCoreApplication::translate("convert", "; it goes without");
            return;
        }
        // Every picture of the output under a name of its own.
        loaded.picture->name = uniqueName(loaded.picture->name, item.number, usedNames_);
        item.pictures.push_back(*loaded.picture);
    }

    void write() {
        if (made_ == 0) {
            outcome_.error = QCoreApplication::translate("convert", "no question could be written");
            return;
        }
        // The file's bytes, as one piece or in the runs they were made in.
        std::vector<QByteArray> pieces;
        switch (options_.to) {
            case Format::Gift:
                pieces = formats::giftRuns(items_);
                break;
            case Format::Aiken:
                pieces.push_back(formats::writeAiken(items_));
                break;
            case Format::MoodleXml:
                pieces = formats::moodleXmlRuns(items_);
                break;
            case Format::Qti21:
                writePackage();
                return;
            case Format::Xlsx:
            case Format::Ods:
            case Format::Csv: {
                std::optional<QByteArray> sheet = writeSheet(options_.to, items_, &outcome_.error);
                if (!sheet) {
                    return;
                }
                pieces.push_back(std::move(*sheet));
                break;
            }
            case Format::Docx:
            case Format::Odt:
            case Format::Tst:
            case Format::Text:
                break;
        }
        qint64 size = 0;
        for (const QByteArray& piece : pieces) {
            size += piece.size();
        }
        // What is written can be read back: a document beyond the readers' bound is not.
        if (size > formats::maxDocumentBytes) {
            outcome_.error = tooLarge(size);
            return;
        }
        // The items, all in the bytes now, are let go while the file is written.
        std::future<void> released =
            std::async(std::launch::async, [this] { formats::releaseInParallel(items_); });
        const questionfile::WriteResult result = questionfile::writeFileWith(
            options_.output,
            [&](int fd) {
                return std::all_of(pieces.begin(), pieces.end(), [&](const QByteArray& piece) {
                    return questionfile::disk::writeAll(fd, piece);
                });
            },
            untouchable());
        released.get();
        if (!result.ok) {
            outcome_.error = writeError(options_.output, size, result.error);
            return;
        }
        outcome_.written = true;
    }

    // The package goes straight to its new file as it is laid out, never held whole.
    void writePackage() {
        QString packageError;
        const questionfile::WriteResult result = questionfile::writeFileWith(
            options_.output,
            [&](int fd) {
                const std::optional<qint64> size = package_.write(fd, &packageError);
                if (size && *size > formats::maxDocumentBytes) {
                    packageError = tooLarge(*size);
                    return false;
                }
                return size.has_value();
            },
            untouchable());
        if (!result.ok) {
            outcome_.error =
                !packageError.isEmpty()
                    ? packageError
                    : writeError(options_.output, package_.packedBytes(), result.error);
            return;
        }
        outcome_.written = true;
    }

    QString tooLarge(qint64 size) const {
        return QCoreApplication::translate("convert",
                                           "%1 would take %2 MiB, more than the %3 MiB that "
                                           "tstconv reads back; convert the questions in parts")
            .arg(options_.output)
            .arg(size >> 20)
            .arg(formats::maxDocumentBytes >> 20);
    }

    // Neither the input nor a picture it names is ever the output.
    QStringList untouchable() const {
        QStringList files{options_.input};
        for (const auto& [recorded, loaded] : loaded_) {
            if (!loaded.path.isEmpty()) {
                files << loaded.path;
            }
        }
        return files;
    }

    const ConvertOptions& options_;
    ConvertOutcome& outcome_;
    QSet<QString> usedNames_;
    std::map<QString, LoadedPicture> loaded_;  // by the path the question file records
    std::vector<questionfile::Question> batch_;
    std::future<void> making_;  // the batch before
    int taken_ = 0;             // the questions taken so far
    size_t made_ = 0;           // the items made of them
    std::vector<Item> items_;
    // Its items' entries wait in a file without a name where the package goes.
    formats::QtiPackage package_{
        QFileInfo(questionfile::disk::replacedFile(options_.output)).absolutePath()};
};

}  // namespace

void exportQuestionFile(const ConvertOptions& options, QByteArray bytes, ConvertOutcome& outcome) {
    Exporter exporter(options, outcome);
    const questionfile::ReadResult read = questionfile::readQuestionFile(
        bytes, [&](questionfile::Question&& question, int) { exporter.take(std::move(question)); });
    exporter.settle();
    bytes = QByteArray();
    if (read.hasErrors()) {
        outcome = ConvertOutcome();
        outcome.error = QCoreApplication::translate(
                            "convert", "%1 is not a sound question file; tstconv check %1 says why")
                            .arg(options.input);
        return;
    }
    exporter.finish();
}

}  // namespace tstconv
