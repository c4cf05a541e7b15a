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
#include "tstconv/piecereading.h"
#include "tstconv/report.h"
#include "tstconv/streamedoutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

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
        : options_(options), outcome_(outcome) {
        // GIFT and Moodle XML go to the disk run after run as they are made.
        if (madeInBytes()) {
            output_.emplace(options_.output, QStringList{options_.input});
            if (options_.to == Format::MoodleXml) {
                addToOutput(formats::moodleXmlStart());
            }
        }
    }
    ~Exporter() { settle(); }
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    // The next question of the file, in its order.
    void take(questionfile::Question&& question) {
        waiting_.push_back(std::move(question));
        if (waiting_.size() == (started_ ? questionsPerRun : smallFile)) {
            startRuns();
        }
    }

    // Waits for the runs being made, and takes them in: until then they may
    // still change the outcome.
    void settle() { takeMade(true); }

    // Writes the questions taken; nothing when a question was dropped, unless options.skip.
    void finish() {
        if (!started_) {
            // A small file is one run, made here: a thread of the pool would set up
            // fonts of its own first.
            Run run;
            run.questions = std::exchange(waiting_, {});
            run.first = next_;
            run.count = run.questions.size();
            next_ += static_cast<int>(run.count);
            make(run);
            takeIn(run);
        } else if (!waiting_.empty()) {
            startRuns();
        }
        settle();
        if (options_.to == Format::Qti21) {
            package_.add(std::exchange(packaged_, {}));
        }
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

    // What the ordered pass still does for one question: its picture and its
    // line of the report. Most questions have neither and need none.
    struct Later {
        int number = 0;
        QString text;  // as the report shows it
        QString picture;
        Notes notes;
        qsizetype taken = -1;  // its item among the run's, where it is taken
    };

    // Consecutive questions of the file, made into items on a thread of the pool.
    struct Run {
        std::vector<questionfile::Question> questions;
        int first = 0;  // the number of the first, from 1
        size_t count = 0;
        std::vector<Item> taken;
        size_t takenCount = 0;
        std::vector<Later> later;
        QByteArray bytes;  // the taken items in the output's format, where made
        bool made = false;
        QFuture<void> done;
    };

    // A run is small enough that the pool's threads are kept busy to the end and
    // large enough that handing it over is nothing beside its work; a file of up
    // to smallFile questions is one run, made on the reading thread, as the layout
    // of so few texts is best made on one.
    static constexpr size_t questionsPerRun = 64;
    static constexpr size_t smallFile = 256;
    // The runs made and waiting to be taken in, at most, so that a large file's
    // questions are never all held at once while the reader is ahead.
    static size_t mostRunsAhead() {
        return 4 *
               static_cast<size_t>(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    }
    // A package takes its items a batch at a time, of this many questions: a
    // few runs, so that it packs close behind the layout and little is left
    // to pack once the last text is laid out (it gathers what comes while it
    // packs the batches before).
    static constexpr int packageBatch = 512;

    // The questions waiting go to the pool in runs; those made are taken in.
    void startRuns() {
        for (size_t at = 0; at < waiting_.size(); at += questionsPerRun) {
            auto run = std::make_unique<Run>();
            const auto end = waiting_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    waiting_.size(), at + questionsPerRun));
            run->questions.assign(
                std::make_move_iterator(waiting_.begin() + static_cast<std::ptrdiff_t>(at)),
                std::make_move_iterator(end));
            run->first = next_;
            run->count = run->questions.size();
            next_ += static_cast<int>(run->count);
            Run* made = run.get();
            run->done = QtConcurrent::run([this, made] { make(*made); });
            runs_.push_back(std::move(run));
        }
        waiting_.clear();
        waiting_.reserve(questionsPerRun);
        started_ = true;
        takeMade(false);
    }

    // Takes in the runs made, in the file's order; with all, every run started,
    // and otherwise also the oldest while too many are ahead.
    void takeMade(bool all) {
        while (!runs_.empty()) {
            Run& run = *runs_.front();
            if (!all && !run.done.isFinished() && runs_.size() <= mostRunsAhead()) {
                return;
            }
            run.done.waitForFinished();
            takeIn(run);
            runs_.pop_front();
        }
    }

    // Whether the output's bytes of a run can be made with its items, before the
    // ordered pass: GIFT holds no pictures, and Moodle XML's need names given in order.
    bool bytesBeforeOrder(const Run& run) const {
        if (options_.to == Format::Gift) {
            return true;
        }
        return options_.to == Format::MoodleXml &&
               std::all_of(run.later.begin(), run.later.end(),
                           [](const Later& later) { return later.picture.isEmpty(); });
    }

    QByteArray bytesOf(const std::vector<Item>& items) const {
        return options_.to == Format::Gift ? formats::giftQuestions(items)
                                           : formats::moodleXmlQuestions(items);
    }

    bool madeInBytes() const {
        return options_.to == Format::Gift || options_.to == Format::MoodleXml;
    }

    // What each question alone decides, on a thread of the pool: its text, its
    // item, and where it can, the output's bytes; the input and the items go
    // back here too.
    void make(Run& run) const {
        std::vector<QStringList> lines;
        lines.reserve(run.questions.size());
        for (questionfile::Question& question : run.questions) {
            lines.push_back(std::move(question.lines));
        }
        const std::vector<QString> texts = sharedFieldLines().textOfEach(lines);
        lines.clear();
        for (size_t i = 0; i < run.questions.size(); ++i) {
            const questionfile::Question& question = run.questions[i];
            Made made = prepare(question, texts[i], run.first + static_cast<int>(i));
            const bool taken = made.notes.refusal.isEmpty();
            if (!made.notes.changes.isEmpty() || !taken || !question.picture.isEmpty()) {
                run.later.push_back({made.item.number, made.item.text, question.picture,
                                     std::move(made.notes),
                                     taken ? static_cast<qsizetype>(run.taken.size()) : -1});
            }
            if (taken) {
                run.taken.push_back(std::move(made.item));
            }
        }
        run.takenCount = run.taken.size();
        run.questions = {};
        if (madeInBytes() && bytesBeforeOrder(run)) {
            run.bytes = bytesOf(run.taken);
            run.made = true;
            run.taken = {};
        }
    }

    // The ordered pass over a run made: pictures, the report, and the items or
    // bytes into the output.
    void takeIn(Run& run) {
        for (Later& later : run.later) {
            Item* item = later.taken >= 0 && !run.made
                             ? &run.taken[static_cast<size_t>(later.taken)]
                             : nullptr;
            complete(later, item);
        }
        made_ += run.takenCount;
        if (madeInBytes()) {
            addToOutput(run.made ? std::move(run.bytes) : bytesOf(run.taken));
        } else if (options_.to == Format::Qti21) {
            std::move(run.taken.begin(), run.taken.end(), std::back_inserter(packaged_));
            // The batches of the package end where a multiple of packageBatch does.
            if ((run.first - 1 + static_cast<int>(run.count)) % packageBatch == 0) {
                package_.add(std::exchange(packaged_, {}));
            }
        } else {
            std::move(run.taken.begin(), run.taken.end(), std::back_inserter(items_));
        }
        run.taken = {};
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

    // The question's picture and its line of the report. item is where the
    // picture goes: none where the run's bytes are made, whose format holds none.
    void complete(Later& later, Item* item) {
        Notes& notes = later.notes;
        if (notes.refusal.isEmpty() && !later.picture.isEmpty()) {
            picture(later.picture, later.number, item, notes);
        }
        if (!notes.refusal.isEmpty()) {
            ++outcome_.dropped;
            notes.changes
                << QCoreApplication::translate("convert", "not taken: %1").arg(notes.refusal);
        }
        if (!notes.changes.isEmpty()) {
            outcome_.report << reportLine(later.number, QString(), later.text,
                                          notes.changes.join(QStringLiteral("; ")));
        }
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

    void picture(const QString& recorded, int number, Item* item, Notes& notes) {
        if (isSheet(options_.to)) {
            item->picturePath = recorded;  // a sheet names it as the question file does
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
        loaded.picture->name = uniqueName(loaded.picture->name, number, usedNames_);
        item->pictures.push_back(*loaded.picture);
    }

    // What is written can be read back: a document beyond the readers' bound is
    // not, and is not written on.
    void addToOutput(QByteArray bytes) {
        outputSize_ += bytes.size();
        if (outputSize_ <= formats::maxDocumentBytes) {
            output_->add(std::move(bytes));
        }
    }

    // Whether a picture a question names is the output, which is never written.
    bool outputIsAPicture() const {
        const auto statOf = [](const QString& path) {
            struct stat status {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0
                       ? std::optional<struct stat>(status)
                       : std::nullopt;
        };
        const std::optional<struct stat> target = statOf(options_.output);
        return std::any_of(loaded_.begin(), loaded_.end(), [&](const auto& entry) {
            const QString& kept = entry.second.path;
            if (kept.isEmpty()) {
                return false;
            }
            const std::optional<struct stat> other = statOf(kept);
            return (target && other && other->st_dev == target->st_dev &&
                    other->st_ino == target->st_ino) ||
                   QFileInfo(kept).absoluteFilePath() ==
                       QFileInfo(options_.output).absoluteFilePath();
        });
    }

    // The output written run after run is kept, unless what the whole write would
    // refuse is true of it.
    void keepOutput() {
        if (options_.to == Format::MoodleXml) {
            addToOutput(formats::moodleXmlEnd());
        }
        if (outputSize_ > formats::maxDocumentBytes) {
            output_->finish(false);
            outcome_.error = tooLarge(outputSize_);
            return;
        }
        questionfile::WriteResult result;
        if (outputIsAPicture()) {
            // The write's own refusal, once the output let go of its folder.
            output_->finish(false);
            result = questionfile::writeFileWith(
                options_.output, [](int) { return false; }, untouchable());
        } else {
            result = output_->finish(true);
        }
        if (!result.ok) {
            outcome_.error = writeError(options_.output, outputSize_, result.error);
            return;
        }
        outcome_.written = true;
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
            case Format::MoodleXml:
                keepOutput();
                return;
            case Format::Aiken:
                pieces.push_back(formats::writeAiken(items_));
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
    std::map<QString, LoadedPicture> loaded_;      // by the path the question file records
    std::vector<questionfile::Question> waiting_;  // for a run of their own
    bool started_ = false;                         // whether a run went to the pool
    int next_ = 1;                                 // the number of the next question
    std::deque<std::unique_ptr<Run>> runs_;        // being made, in their order
    size_t made_ = 0;                              // the items made of the questions
    std::vector<Item> items_;
    std::optional<StreamedOutput> output_;  // GIFT's and Moodle XML's, as they are made
    qint64 outputSize_ = 0;
    std::vector<Item> packaged_;  // the package's next batch
    // Its items' entries wait in a file without a name where the package goes.
    formats::QtiPackage package_{
        QFileInfo(questionfile::disk::replacedFile(options_.output)).absolutePath()};
};

// The file read in pieces and written; false, with nothing done, where it is
// to be read whole.
bool exportInPieces(const ConvertOptions& options, QByteArray& bytes, ConvertOutcome& outcome) {
    Exporter exporter(options, outcome);
    if (!readInPieces(bytes, [&](questionfile::Question&& question) {
            exporter.take(std::move(question));
        })) {
        exporter.settle();
        outcome = ConvertOutcome();
        return false;
    }
    exporter.settle();
    bytes = QByteArray();
    exporter.finish();
    return true;
}

}  // namespace

void exportQuestionFile(const ConvertOptions& options, QByteArray bytes, ConvertOutcome& outcome) {
    // A package is made a batch at a time, bound by its deflating: questions read
    // ahead of it would only be held.
    if (options.to != Format::Qti21 && exportInPieces(options, bytes, outcome)) {
        return;
    }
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
