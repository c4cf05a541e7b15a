// tstconv edit as a teacher runs it, without a display, each time with a
// scripted editor in $EDITOR and the answers to "edit again?" on its input.
#include "convert_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs the tool's edit command as a child process on a file of ten known questions and checks what
// is left on disc. A test writes the file and a shell script that plays the editor, starts the
// tool with that script as its editor command, and feeds it the answers on standard input. The
// exit code, the printed text, the file and its FILE~ copy are then held against one row of the
// table at the end. The expected lines come from the same helpers that make the starting file, so
// a change to the record layout moves both.
struct EditRun {
    int code = -1;
    QString out;
    QString err;
};

// Ten questions; the third has a line longer than the field, which the window
// would have broken, so it shows whether a question left alone keeps its lines.
QStringList fileLines() {
    QStringList lines;
    for (int i = 1; i <= 10; ++i) {
        lines << QStringLiteral("Question %1").arg(i);
        // Five characters forty times make a line of 200. It goes second in the record, ahead of
        // the full stop that ends the question's text.
        if (i == 3) {
            lines << QStringLiteral("long ").repeated(40);
        }
        // A record is six lines and question 3 alone has seven, so questions 1, 2 and 3 begin at
        // indexes 0, 6 and 12. The helpers below cut by these numbers and must follow any change
        // here.
        lines << QStringLiteral(".") << QStringLiteral("a %1").arg(i) << QStringLiteral(",0")
              << QStringLiteral("b %1").arg(i) << QStringLiteral(".1");
    }
    return lines;
}

QStringList replaced(QStringList lines, const QString& from, const QString& to) {
    // indexOf compares whole lines, so "Question 1" would not hit "Question 10". The line has to
    // be in the list: indexOf gives -1 otherwise, and replace needs a valid index.
    lines.replace(lines.indexOf(from), to);
    return lines;
}

// The lines without question 2's record.
QStringList withoutQuestion2() {
    QStringList lines = fileLines();
    const qsizetype at = lines.indexOf(QStringLiteral("Question 2"));
    lines.remove(at, 6);
    return lines;
}

// The lines with questions 1 and 2 in each other's place.
QStringList swapped12() {
    const QStringList lines = fileLines();
    return lines.mid(6, 6) + lines.mid(0, 6) + lines.mid(12);
}

struct EditCase {
    const char* name;
    const char* script;   // the editor: sh, the text file in $1; a count of its runs in $2
    const char* answers;  // on standard input
    int code;
    QStringList expected;  // the file's lines afterwards
    const char* says;      // in what the tool prints
    bool backup;           // whether the old file is kept as FILE~
};

class Edit : public ::testing::TestWithParam<EditCase> {
protected:
    EditRun run(const QString& file, const QString& editor, const QByteArray& answers) {
        QProcess process;
        // The tester's own environment is the base, with whatever could alter a run taken out or
        // fixed: a second editor setting, a display, a chosen Qt platform, the locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("EDITOR"), editor);
        environment.remove(QStringLiteral("VISUAL"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("TMPDIR"), folder.filePath(QStringLiteral("tmp")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TSTCONV_PROGRAM), {QStringLiteral("edit"), file});
        process.write(answers);
        // Closing the channel gives end of input after the last answer, so a question beyond the
        // scripted answers meets an end instead of waiting for the time limit.
        process.closeWriteChannel();
        // A tool still running after a minute is killed and the default result goes back. Its code
        // of -1 matches no row of the table, so the test fails and does not hang.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString writeScript(const char* body) {
        const QString path = folder.filePath(QStringLiteral("editor.sh"));
        converttest::writeFile(path, QByteArray("#!/bin/sh\n") + body + '\n');
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir folder;
};

TEST_P(Edit, WritesOnlyAWholeTextAndOnlyWhatChanged) {
    const EditCase& c = GetParam();
    // TMPDIR names this folder, so it has to exist before the tool starts.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
    // A name the shell would make much of, were it to read it.
    const QString file = folder.filePath(QStringLiteral("a $(touch made) 'b' ;c.tst"));
    const QByteArray before = converttest::tstBytes(fileLines());
    converttest::writeFile(file, before);
    // The editor's command holds an argument of its own before the file.
    const QString editor = QStringLiteral("'%1' '%2'")
                               .arg(writeScript(c.script), folder.filePath(QStringLiteral("runs")));
    const EditRun r = run(file, editor, c.answers);
    EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(converttest::readFile(file), converttest::tstBytes(c.expected));
    EXPECT_EQ(QFile::exists(file + u'~'), c.backup);
    if (c.backup) {
        EXPECT_EQ(converttest::readFile(file + u'~'), before);
    }
    EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.says)))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("made"))));
}

// Each script takes the text file as its last argument and counts its runs.
#define EDITOR_START "f=\"$2\"; echo run >> \"$1\"; runs=$(wc -l < \"$1\"); "

// The rows with code 1 end without a backup. In AnErrorThenAFix the first run adds a bad line, "y"
// opens the editor again, and the second run takes the line out and changes question 7. In
// AnErrorThenGivingUp "maybe" is no answer, so "n" is still read. The swap goes through X, as 1 to
// 2 directly would mix the two questions up; it counts as 0 changed yet is written, since order
// matters. TheFileChangedMeanwhile adds a record to the question file itself, which must survive
// while the edit of question 7 is not written.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Edit,
    ::testing::Values(
        EditCase{"Unchanged", EDITOR_START ":", "", 0, fileLines(), "unchanged", false},
        EditCase{"OnlyNotesAndBlanksAdded", EDITOR_START "printf '\\n# a note\\n\\n' >> \"$f\"", "",
                 0, fileLines(), "No question changed", false},
        EditCase{"OneQuestionChanged", EDITOR_START "sed -i 's/^\\[0\\] a 7$/[0] a seven/' \"$f\"",
                 "", 0, replaced(fileLines(), QStringLiteral("a 7"), QStringLiteral("a seven")),
                 "1 new or changed", true},
        EditCase{"AQuestionDeleted", EDITOR_START "sed -i '/^=== 2$/,/^\\[1\\] b 2$/d' \"$f\"", "",
                 0, withoutQuestion2(), "0 new or changed, 1 of the old ones gone", true},
        EditCase{
            "AnErrorThenAFix",
            EDITOR_START "if [ \"$runs\" = 1 ]; then echo 'a line of no kind' >> \"$f\"; "
                         "else sed -i -e '/^a line of no kind$/d' -e 's/^> Question 7$/> Question "
                         "seven/' \"$f\"; fi",
            "y\n", 0,
            replaced(fileLines(), QStringLiteral("Question 7"), QStringLiteral("Question seven")),
            ".txt:56: error:", true},
        EditCase{"AnErrorThenGivingUp", EDITOR_START "sed -i 's/^\\[1\\] b 5$/[one] b 5/' \"$f\"",
                 "maybe\nn\n", 1, fileLines(), "your text is kept in", false},
        EditCase{"AnErrorAndNoAnswer", EDITOR_START "echo '> more text' >> \"$f\"", "", 1,
                 fileLines(), "the text has errors", false},
        EditCase{"AQuestionAdded",
                 EDITOR_START "printf '\\n===\\n> Question new\\n[0] x\\n[1] y\\n' >> \"$f\"", "",
                 0,
                 fileLines() + QStringList{QStringLiteral("Question new"), QStringLiteral("."),
                                           QStringLiteral("x"), QStringLiteral(",0"),
                                           QStringLiteral("y"), QStringLiteral(".1")},
                 "1 new or changed, 0 of the old ones gone", true},
        EditCase{"TwoQuestionsSwapped",
                 EDITOR_START
                 "sed -i -e 's/^> Question 1$/> Question X/' -e 's/^> Question 2$/> Question 1/' "
                 "-e 's/^> Question X$/> Question 2/' -e 's/^\\[\\(.\\)\\] \\([ab]\\) 1$/[\\1] \\2 "
                 "X/' -e 's/^\\[\\(.\\)\\] \\([ab]\\) 2$/[\\1] \\2 1/' -e 's/^\\[\\(.\\)\\] "
                 "\\([ab]\\) X$/[\\1] \\2 2/' \"$f\"",
                 "", 0, swapped12(), "0 new or changed, 0 of the old ones gone", true},
        EditCase{"TheEditorKilled",
                 EDITOR_START "sed -i 's/^> Question 7$/> Question seven/' \"$f\"; kill -9 $$", "",
                 1, fileLines(), "signal 9", false},
        EditCase{"TheEditorFailing", EDITOR_START "exit 3", "", 1, fileLines(), "status 3", false},
        EditCase{"TheFileChangedMeanwhile",
                 EDITOR_START "sed -i 's/^> Question 7$/> Question seven/' \"$f\"; "
                              "printf 'Q\\r\\n.\\r\\na\\r\\n,0\\r\\nb\\r\\n.1\\r\\n' >> "
                              "\"$(dirname \"$1\")/a \\$(touch made) 'b' ;c.tst\"",
                 "", 1,
                 fileLines() + QStringList{QStringLiteral("Q"), QStringLiteral("."),
                                           QStringLiteral("a"), QStringLiteral(",0"),
                                           QStringLiteral("b"), QStringLiteral(".1")},
                 "changed while you edited it", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
