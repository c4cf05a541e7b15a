/*
 * Prepares a folder to be copied to a Windows computer. runPack() checks the command line and the
 * base path, then a Packer reads the question file, loads every picture into memory under a name
 * fit for Windows and changes the questions' picture paths to base\name. Only when that has
 * succeeded for the whole file does write() put the pictures, and after them the question file,
 * into the folder. The tables inside Packer tie a recorded path to its new name and a new name to
 * its bytes, so that questions can share a picture.
 */
#include "pack.h"

#include "questionfile/codepage.h"
#include "questionfile/reader.h"
#include "questionfile/writer.h"
#include "tstconv/commandline.h"
#include "tstconv/inputfile.h"
#include "tstconv/pictures.h"
#include "tstconv/tstconv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace tstconv {
namespace {

// The longest path the testing program's Windows opens.
constexpr qsizetype longestWindowsPath = 259;

// Whether a name is one Windows keeps for a device, whatever its extension.
bool isDeviceName(const QString& name) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first full stop counts: nul.tst.bmp is a device name as much as
    // NUL, while COM10 and console.bmp are not.
    return device.match(name.section(u'.', 0, 0)).hasMatch();
}

// Why one name of a Windows path is not one, or an empty string.
QString nameProblem(const QString& name) {
    // split() gives an empty name where two backslashes meet.
    if (name.isEmpty()) {
        return QCoreApplication::translate("tstconv::pack", "it has two backslashes in a row");
    }
    for (const QChar c : name) {
        // A control character is shown by its code, a tab as U+0009, because it could not be read
        // in the message. The drive's colon is not met here, as windowsFolderProblem() passes only
        // the names after the root.
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/|?*").contains(c)) {
            return QCoreApplication::translate(
                       "tstconv::pack",
                       "the name \"%1\" holds \"%2\", which Windows does not take in a name")
                .arg(name, c.unicode() < 0x20
                               ? QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                               : QString(c));
        }
    }
    if (name == u"." || name == u".." || name.endsWith(u' ') || name.endsWith(u'.')) {
        return QCoreApplication::translate(
                   "tstconv::pack",
                   "the name \"%1\" ends in a blank or a full stop, which Windows drops")
            .arg(name);
    }
    if (isDeviceName(name)) {
        return QCoreApplication::translate("tstconv::pack",
                                           "the name \"%1\" is one Windows keeps for a device")
            .arg(name);
    }
    return QString();
}

// A name for a picture file on Windows: safe, and no device's.
QString windowsName(const QString& name) {
    const QString safe = safePictureName(name);
    // The underscore makes _nul.bmp of nul.bmp, and _nul is no device.
    return isDeviceName(safe) ? u'_' + safe : safe;
}

// A picture held in memory until write(). converted means that the bytes differ from those of the
// source file; the closing message counts these as made bitmaps.
struct Packed {
    QString name;  // in the folder
    QByteArray bytes;
    bool converted = false;
};

// Does one packing, from reading the input to the closing message. run() is for a single call,
// because the tables it fills are not cleared. The two streams are held by reference and must
// outlive the object.
class Packer {
public:
    // base has to come checked by windowsFolderProblem() and without a closing backslash, since
    // the code below adds one before each picture's name.
    Packer(const QString& input, const QString& folder, const QString& base, bool skip,
           const QString& lookup, QTextStream& out, QTextStream& err)
        : input_(input),
          folder_(folder),
          base_(base),
          skip_(skip),
          lookup_(lookup),
          out_(out),
          err_(err) {}

    int run() {
        QString why;
        const std::optional<QByteArray> bytes = readInputFile(input_, &why);
        if (!bytes) {
            return fail(QCoreApplication::translate("tstconv::pack", "%1 cannot be read: %2")
                            .arg(input_, why));
        }
        questionfile::ReadResult read = questionfile::readQuestionFile(*bytes);
        if (read.hasErrors()) {
            return fail(
                QCoreApplication::translate(
                    "tstconv::pack", "%1 is not a sound question file; tstconv check %1 says why")
                    .arg(input_));
        }
        const QString target = QDir(folder_).absoluteFilePath(QFileInfo(input_).fileName());
        // Packing in place would put the copy, with its paths for the testing computer, where the
        // original stands.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(input_).absoluteFilePath()) {
            return fail(QCoreApplication::translate(
                "tstconv::pack",
                "FOLDER is the folder of the question file itself; pack into another "
                "one"));
        }
        int missing = 0;
        // Goes on past a missing picture, so that one run names all of them; the count is judged
        // after the loop.
        for (size_t q = 0; q < read.questions.size(); ++q) {
            // A reference, so that the assignment at the end of the loop changes the question that
            // write() gets.
            QString& picture = read.questions[q].picture;
            if (picture.isEmpty()) {
                continue;
            }
            const int line =
                read.firstLines[q] + static_cast<int>(read.questions[q].lines.size()) + 1;
            const std::optional<QString> name = take(picture, static_cast<int>(q) + 1, line);
            // Happens only without --skip, as take() then gives no name for a missing picture. The
            // question keeps its old path, which goes nowhere because the run fails below.
            if (!name) {
                ++missing;
                continue;
            }
            // The limit holds for the whole path: a base of 240 characters and the backslash leave
            // 18 for the name, 240 + 1 + 18 = 259.
            const QString windowsPath = base_ + u'\\' + *name;
            if (!codepage::canHold(windowsPath) || windowsPath.size() > longestWindowsPath) {
                return fail(QCoreApplication::translate(
                                "tstconv::pack",
                                "%1:%2: the picture's path on the testing computer, %3, is "
                                "longer than Windows takes (%4 characters)")
                                .arg(input_)
                                .arg(line)
                                .arg(windowsPath)
                                .arg(longestWindowsPath));
            }
            // Not before take() is done, which reads the recorded path through a reference to this
            // very string and uses it as a key.
            picture = windowsPath;
        }
        if (missing > 0 && !skip_) {
            return fail(QCoreApplication::translate(
                "tstconv::pack", "%n picture(s) missing; --skip packs without them", nullptr,
                missing));
        }
        return write(read.questions, target);
    }

private:
    // Gives back the exit status, so that a step can report and return in one statement.
    int fail(const QString& why) {
        err_ << QCoreApplication::translate("tstconv::pack", "Nothing written: %1").arg(why)
             << u'\n';
        return failed;
    }

    // The picture's file: its name in the folder, once for each picture;
    // nothing where it cannot be had, with why said. With --skip the line
    // still names where the picture belongs.
    std::optional<QString> take(const QString& recorded, int number, int line) {
        // Only paths that were given a name are found here. Without --skip a missing picture is
        // therefore looked for and reported again for each question that names it.
        if (const auto known = names_.constFind(recorded); known != names_.constEnd()) {
            return *known;
        }
        // filePath() leaves an absolute path as it is and takes a relative one from the input's
        // folder.
        QString path = QDir(QFileInfo(input_).absolutePath()).filePath(recorded);
        // Splits at both kinds of slash, since the recorded path may be a Windows one: C:\a\p.bmp
        // gives p.bmp on any system.
        const QString fileName =
            recorded.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        // From here on path is the one in the lookup folder, so if that fails too, the reason
        // reported is about it.
        if (!QFileInfo(path).isFile() && !lookup_.isEmpty()) {
            path = QDir(lookup_).filePath(fileName);
        }
        QString why;
        std::optional<formats::Picture> shown;
        // A file over the limit is not read and leaves why empty, by which the next step knows it.
        // A file that does not exist has size 0 and goes on to readInputFile(), which sets the
        // reason whenever it returns nothing.
        const std::optional<QByteArray> bytes =
            QFileInfo(path).size() > maxPictureBytes ? std::nullopt : readInputFile(path, &why);
        if (!bytes && why.isEmpty()) {
            why = QCoreApplication::translate("tstconv::pack", "it is larger than 64 MiB");
        }
        if (bytes) {
            // The result may have other bytes and another name than the file, as when a PNG
            // becomes a .bmp, so the name is taken from shown afterwards.
            shown = shownPicture({fileName, *bytes}, &why);
        }
        if (!shown) {
            out_ << QCoreApplication::translate("tstconv::pack",
                                                "%1:%2: question %3: the picture %4: %5")
                        .arg(input_)
                        .arg(line)
                        .arg(number)
                        .arg(recorded, why)
                 << u'\n';
            if (skip_) {
                // The name gets no entry in byName_ or packed_, so the missing picture is neither
                // written nor counted.
                const QString name = uniqueName(windowsName(fileName), number, used_);
                names_.insert(recorded, name);
                picture(recorded, number);  // the line names it all the same
                return name;
            }
            return std::nullopt;
        }
        // The same bytes under the same name are one picture.
        QString name = windowsName(shown->name);
        // Looked up in lower case because Windows does not tell P.bmp from p.bmp. If a/p.bmp and
        // b/P.bmp have the same bytes, only p.bmp is packed, and the question that names P.bmp
        // still finds it there. With different bytes the second goes through uniqueName().
        const auto same = byName_.constFind(name.toLower());
        if (same == byName_.constEnd() || packed_[*same].bytes != shown->bytes) {
            name = uniqueName(name, number, used_);
            // packed_.size() is the index the picture is about to get, so this has to come before
            // push_back().
            byName_.insert(name.toLower(), packed_.size());
            // bytes is set here, since shown can only come from it.
            packed_.push_back({name, shown->bytes, shown->bytes != *bytes});
        }
        names_.insert(recorded, name);
        sources_ << QFileInfo(path).absoluteFilePath();
        return name;
    }

    // Called with --skip for a picture that cannot be had. names_ must already hold the recorded
    // path, or the message would end at the backslash.
    void picture(const QString& recorded, int number) {
        out_ << QCoreApplication::translate("tstconv::pack",
                                            "question %1 names it all the same; put the picture "
                                            "there yourself: %2")
                    .arg(number)
                    .arg(base_ + u'\\' + names_.value(recorded))
             << u'\n';
    }

    // The question file comes last, so that a picture that cannot be written stops the run before
    // a question file naming it is there.
    int write(const std::vector<questionfile::Question>& questions, const QString& target) {
        // mkpath() makes the parent folders too and succeeds if the folder exists.
        if (!QDir().mkpath(folder_)) {
            return fail(QCoreApplication::translate("tstconv::pack", "the folder %1 cannot be made")
                            .arg(folder_));
        }
        // The files the writer is told to leave alone: the question file and the pictures'
        // sources, some of which may lie in FOLDER.
        const QStringList untouchable =
            QStringList{QFileInfo(input_).absoluteFilePath()} + sources_;
        for (const Packed& picture : packed_) {
            const QString path = QDir(folder_).filePath(picture.name);
            // Lets a second run pass over what the first one packed, and a source that already
            // lies in FOLDER under its new name. A file that cannot be read gives nothing, which
            // equals no bytes, so it goes on to the writer.
            if (QString ignored;
                QFileInfo(path).isFile() && readInputFile(path, &ignored) == picture.bytes) {
                continue;  // packed before, as it is
            }
            const questionfile::WriteResult result =
                questionfile::writeFileBytes(path, picture.bytes, untouchable);
            if (!result.ok) {
                return fail(result.error);
            }
        }
        QStringList lines;
        for (const questionfile::Question& question : questions) {
            lines += questionfile::recordLines(question);
        }
        const questionfile::WriteResult result =
            questionfile::writeQuestionFile(target, lines, untouchable);
        if (!result.ok) {
            return fail(result.error);
        }
        int converted = 0;
        // Pictures missing under --skip are not in packed_, so neither number of the closing
        // message includes them.
        for (const Packed& picture : packed_) {
            converted += picture.converted ? 1 : 0;
        }
        const auto count = static_cast<int>(packed_.size());
        out_ << QCoreApplication::translate(
                    "tstconv::pack",
                    "%1 written, with %2 (%3 made bitmaps); copy the folder %4 to %5 on the "
                    "testing computer")
                    .arg(target, QCoreApplication::translate("tstconv::pack", "%n picture(s)",
                                                             nullptr, count))
                    .arg(converted)
                    .arg(folder_, base_)
             << u'\n';
        return clean;
    }

    const QString input_;
    const QString folder_;
    const QString base_;
    const bool skip_;
    const QString lookup_;
    QTextStream& out_;
    QTextStream& err_;
    QHash<QString, QString> names_;     // the picture's name by its recorded path
    QHash<QString, qsizetype> byName_;  // the packed picture by its name in lower case
    // In the order first met. byName_ holds indexes into it, so entries may be appended but not
    // removed or moved.
    std::vector<Packed> packed_;
    // Passed to uniqueName() for packed and missing pictures alike, so both draw on one pool of
    // names.
    QSet<QString> used_;
    // The absolute paths of the files that pictures were taken from; pictures that could not be
    // had are not among them.
    QStringList sources_;
};

}  // namespace

// Returns why base cannot be the folder on the testing computer, or nothing when it can. The names
// are checked one by one only after the root has matched, because its length says where they
// begin.
std::optional<QString> windowsFolderProblem(const QString& base) {
    // A drive with its backslash, or a server and a share. In \\server\share\tests the match takes
    // 15 characters, the backslash after share included, and leaves tests.
    static const QRegularExpression root(
        QStringLiteral("^([A-Za-z]:\\\\|\\\\\\\\[^\\\\]+\\\\[^\\\\]+(\\\\|$))"));
    // Comes before the test of the root, so that C:/tests is told about its slash and not about
    // its beginning.
    if (base.contains(u'/')) {
        return QCoreApplication::translate("tstconv::pack",
                                           "it holds \"/\"; a Windows path has backslashes");
    }
    const QRegularExpressionMatch match = root.match(base);
    if (!match.hasMatch()) {
        return QCoreApplication::translate(
            "tstconv::pack",
            "it begins neither with a drive letter and a backslash (C:\\) nor with "
            "\\\\server\\share");
    }
    if (!codepage::canHold(base)) {
        return QCoreApplication::translate(
            "tstconv::pack", "Windows-1251, the code page of the question file, cannot hold it");
    }
    QString rest = base.mid(match.capturedLength());
    if (rest.endsWith(u'\\')) {
        rest.chop(1);
    }
    // A drive or a share alone will do.
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& name : rest.split(u'\\')) {
        const QString problem = nameProblem(name);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return std::nullopt;
}

// Mistakes that the command line alone can show end here with usage; those found in the files come
// from Packer as failed.
int runPack(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "tstconv::pack",
        "Makes what goes to the testing computer: FOLDER gets a copy of FILE.tst whose picture "
        "lines name <base>\\<picture's file>, and every picture. BMP, ICO, EMF and WMF are "
        "copied as they are; PNG, JPEG, GIF and other kinds become 24-bit bitmaps (.bmp). Two "
        "different pictures of one name get names of their own. A picture that cannot be had "
        "is named, and nothing is written unless --skip is given. Copy FOLDER to <base> on "
        "the testing computer."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("tstconv::pack", "Print this help."));
    const QCommandLineOption base(
        QStringLiteral("base"),
        QCoreApplication::translate(
            "tstconv::pack",
            "The folder FOLDER becomes on the testing computer, a Windows path: C:\\Тесты\\физика "
            "or \\\\server\\share\\tests."),
        QStringLiteral("path"));
    const QCommandLineOption skip(
        QStringLiteral("skip"),
        QCoreApplication::translate(
            "tstconv::pack",
            "Pack when a picture is missing; its question still names where it belongs."));
    const QCommandLineOption pictures(
        QStringLiteral("pictures"),
        QCoreApplication::translate(
            "tstconv::pack",
            "Look up a picture that is not at its path by its file name in this folder."),
        QStringLiteral("folder"));
    parser.addOptions({help, base, skip, pictures});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("tstconv::pack", "The question file to pack."));
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QCoreApplication::translate("tstconv::pack", "The folder to pack it into."));
    const QString tryHelp =
        QCoreApplication::translate("tstconv::pack", "Try \"tstconv pack --help\".");
    // The parser skips the first entry as the program's name, so the command's name is put there.
    if (!parser.parse(QStringList{QStringLiteral("pack")} + arguments)) {
        err << parser.errorText() << u'\n' << tryHelp << u'\n';
        return usage;
    }
    if (parser.isSet(help)) {
        out << helpText(
            parser,
            QCoreApplication::translate("tstconv::pack",
                                        "tstconv pack [options] FILE FOLDER --base PATH"),
            {{QStringLiteral("tstconv pack физика.tst ~/флешка/физика --base 'C:\\Тесты\\физика'"),
              QCoreApplication::translate(
                  "tstconv::pack", "packs физика.tst and its pictures for C:\\Тесты\\физика")},
             {QStringLiteral("tstconv pack --skip quiz.tst out --base '\\\\school\\tests\\quiz'"),
              QCoreApplication::translate(
                  "tstconv::pack",
                  "the same for a network share, without the pictures that are missing")}});
        return clean;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2 || !parser.isSet(base)) {
        err << QCoreApplication::translate("tstconv::pack",
                                           "tstconv pack takes FILE, FOLDER and --base.")
            << u'\n' << tryHelp << u'\n';
        return usage;
    }
    QString folder = parser.value(base);
    if (const std::optional<QString> problem = windowsFolderProblem(folder)) {
        err << QCoreApplication::translate("tstconv::pack", "--base %1 is no Windows folder: %2")
                   .arg(folder, *problem)
            << u'\n';
        return usage;
    }
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    // Without --pictures its value is empty, which turns off the lookup by file name in take().
    return Packer(files.at(0), files.at(1), folder, parser.isSet(skip), parser.value(pictures), out,
                  err)
        .run();
}

}  // namespace tstconv
