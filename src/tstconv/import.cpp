#include "import.h"

#include "questionfile/codepage.h"
#include "questionfile/disk.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/question.h"
#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "tstconv/fieldlines.h"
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
#include <list>
#include <map>

namespace tstconv {
namespace {

using formats::Item;
using formats::ItemOption;
using formats::Picture;

struct Taken {
    questionfile::Question question;
    QString pictureName;  // the picture to write beside the output, if any
};

// Why the characters of a text cannot go into the question file, or nothing
// when they can. A tab can: the code page and the field both hold it. A
// control character has a byte but is no text of the window's fields.
QString characterRefusal(const QString& text, bool lineBreaks) {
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

class Importer {
public:
    Importer(const ConvertOptions& options, ConvertOutcome& outcome)
        : options_(options),
          outcome_(outcome),
          folder_(options.output),
          usedNames_(folder_.takenNames()) {}

    void run(const std::vector<Item>& items) {
        std::vector<const Item*> unscaled;  // whose scores are not whole at the scale
        for (const Item& item : items) {
            sources_[item.number] = &item;
            for (const QString& note : item.notes) {
                change(item, note);
            }
            take(item, unscaled);
        }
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
        for (const QString& paragraph : item.text.split(QLatin1Char('\n'))) {
            if (paragraph.size() > longestParagraph) {
                return drop(item, QCoreApplication::translate(
                                      "convert",
                                      "a paragraph of its text has %1 characters; the question "
                                      "field holds %2 a paragraph")
                                      .arg(paragraph.size())
                                      .arg(longestParagraph));
            }
        }
        for (const ItemOption& option : item.options) {
            if (option.text.size() > longestOptionText) {
                return drop(item,
                            QCoreApplication::translate(
                                "convert", "an option has %1 characters; an option field holds %2")
                                .arg(option.text.size())
                                .arg(longestOptionText));
            }
        }
        if (const QString bad = characterRefusal(item.text, true); !bad.isEmpty()) {
            return drop(item, bad);
        }
        for (const ItemOption& option : item.options) {
            if (const QString bad = characterRefusal(option.text, false); !bad.isEmpty()) {
                return drop(item,
                            QCoreApplication::translate("convert", "%1 in an option").arg(bad));
            }
        }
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
            scaled_.push_back(&item);
            scores = scoresAt(item, static_cast<double>(options_.scale));
        }
        if (!scores) {
            unscaled.push_back(&item);
            return;
        }
        Taken taken;  // its lines are laid out with all others before the file is written
        for (size_t k = 0; k < item.options.size(); ++k) {
            taken.question.options.push_back({item.options[k].text, (*scores)[k]});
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
            bytes_ = buffer.bytes();
            const questionfile::ReadResult back = questionfile::readQuestionFile(bytes_);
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
        const questionfile::WriteResult result = questionfile::writeFileBytes(
            options_.output, bytes_, QStringList{options_.input} + pictures);
        if (!result.ok) {
            folder_.withdraw();
            outcome_.error = writeError(options_.output, bytes_.size(), result.error);
            return;
        }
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

    void layOutTexts() {
        std::vector<QString> texts;
        texts.reserve(taken_.size());
        for (const auto& [number, taken] : taken_) {
            texts.push_back(sources_[number]->text);
        }
        std::vector<QStringList> lines = sharedFieldLines().linesOfEach(texts);
        for (size_t i = 0; i < taken_.size(); ++i) {
            taken_[i].second.question.lines = std::move(lines[i]);
        }
    }

    const ConvertOptions& options_;
    ConvertOutcome& outcome_;
    PictureFolder folder_;
    QSet<QString> usedNames_;           // the names the folder holds and those given in this run
    QSet<QString> writtenNames_;        // the names this run's questions point at
    std::map<int, QStringList> notes_;  // by question number, so the report keeps the input's order
    std::vector<std::pair<int, Taken>> taken_;
    std::map<int, const Item*> sources_;
    std::vector<const Item*> scaled_;  // the items whose scores come from --scale
    QByteArray bytes_;                 // of the question file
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

void importItems(const ConvertOptions& options, const std::vector<formats::Item>& items,
                 ConvertOutcome& outcome) {
    Importer(options, outcome).run(items);
}

}  // namespace tstconv
