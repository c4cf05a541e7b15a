/*
 * Carries out one conversion by choosing the path for its two formats. Plain text on either side
 * goes to convertPlainText; otherwise the output is checked, the input is read whole, and the
 * questions are exported from a question file or read by readItems and passed to importItems. All
 * paths fill one ConvertOutcome, and an early return leaves written false with the reason in
 * error.
 */
#include "convert.h"

#include "questionfile/writer.h"
#include "tstconv/export.h"
#include "tstconv/formats/aiken.h"
#include "tstconv/formats/gift.h"
#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/moodlexml.h"
#include "tstconv/formats/qti.h"
#include "tstconv/import.h"
#include "tstconv/inputfile.h"
#include "tstconv/officeformats.h"
#include "tstconv/plaintextfile.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace tstconv {
namespace {

formats::Reading readItems(const ConvertOptions& options, const QByteArray& bytes) {
    switch (options.from) {
        case Format::Gift:
            return formats::readGift(bytes, layingOutAhead());
        case Format::Aiken:
            return formats::readAiken(bytes);
        case Format::MoodleXml:
            return formats::readMoodleXml(bytes);
        case Format::Qti21:
            return formats::readQti(bytes);
        case Format::Xlsx:
        case Format::Ods:
        case Format::Csv:
        case Format::Docx:
        case Format::Odt:
            return readOfficeItems(options, bytes);
        // convert sends these two elsewhere before it calls readItems, so the empty reading below
        // serves only to complete the function.
        case Format::Tst:
        case Format::Text:
            break;
    }
    return {};
}

// Whether the two paths name one file, as one path or two links.
bool isSameFile(const QString& a, const QString& b) {
    // Device and inode together identify a file, and stat follows symbolic links, so a link to the
    // input counts as the input. If either path cannot be looked up, as when the output does not
    // exist yet, the answer is no.
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

ConvertOutcome convert(const ConvertOptions& options) {
    // Has to come first, since readItems has no reader for plain text.
    if (options.from == Format::Text || options.to == Format::Text) {
        return convertPlainText(options);
    }
    ConvertOutcome outcome;
    // What makes the write fail whatever the questions is said before any is read.
    if (isSameFile(options.input, options.output)) {
        outcome.error =
            QCoreApplication::translate("convert", "the output %1 is the input; give another OUT")
                .arg(options.output);
        return outcome;
    }
    if (const std::optional<QString> refusal = questionfile::refusedQuestionFile(options.output)) {
        outcome.error = *refusal;
        return outcome;
    }
    std::optional<QByteArray> bytes = readInputFile(options.input, &outcome.error);
    if (!bytes) {
        return outcome;
    }
    // The bytes are moved out here, so this branch must return and not fall through to readItems,
    // which needs them.
    if (options.from == Format::Tst) {
        exportQuestionFile(options, std::move(*bytes), outcome);
        return outcome;
    }
    formats::Reading reading = readItems(options, *bytes);
    // A reading with an error is given up whole: none of its items reach importItems.
    if (!reading.error.isEmpty()) {
        outcome.error = QCoreApplication::translate("convert", "%1 cannot be read: %2")
                            .arg(options.input, reading.error);
        return outcome;
    }
    importItems(options, std::move(reading.items), outcome);
    return outcome;
}

}  // namespace tstconv
