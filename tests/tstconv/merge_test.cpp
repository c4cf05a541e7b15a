// tstconv merge and the repeated questions that check and merge find.
#include "convert_test_support.h"

#include <gtest/gtest.h>

namespace {

// Builds small question files from whole records, runs the check and merge commands on them, and
// compares the written bytes and the reported places. The first group sets one question beside
// another that differs in a single respect and looks for the warning; the second joins files and
// follows what becomes of the repeats. The line numbers in the expected messages come from the
// length of the records, so a change to the record layout changes them too.
QStringList record(const QString& text, const QString& picture, const QString& a, int scoreA,
                   const QString& b, int scoreB) {
    QStringList lines{text};
    // A full stop alone ends the text of a question without a picture; "./" says that the next
    // line names one. A record is therefore six lines or seven.
    lines << (picture.isEmpty() ? QStringList{QStringLiteral(".")}
                                : QStringList{QStringLiteral("./"), picture});
    // A comma before the score means that another option follows, and the full stop marks the last
    // one.
    lines << a << QStringLiteral(",%1").arg(scoreA) << b << QStringLiteral(".%1").arg(scoreB);
    return lines;
}

const QStringList capital = record(QStringLiteral("Столица России?"), QString(),
                                   QStringLiteral("Москва"), 1, QStringLiteral("Казань"), 0);

// A question set beside `capital`, and whether it repeats it.
struct Pair {
    const char* name;
    QStringList other;
    // The expected answer, not a property of the record: true only for the row that is the same in
    // text, picture, options and scores.
    bool repeats;
};

class Repeats : public ::testing::TestWithParam<Pair> {
protected:
    QTemporaryDir folder;
};

TEST_P(Repeats, AreNamedByCheckWithBothPlaces) {
    const Pair& p = GetParam();
    const QString path = folder.filePath(QStringLiteral("a.tst"));
    const QStringList filler =
        record(QStringLiteral("Q"), QString(), QStringLiteral("x"), 0, QStringLiteral("y"), 1);
    converttest::writeFile(path, converttest::tstBytes(capital + filler + p.other));
    const converttest::Outcome r = converttest::runCommand({QStringLiteral("check"), path});
    // A repeat is only a warning, so the exit code stays 0 whether or not one is found.
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    const QString warning = path + QStringLiteral(
                                       ":13: warning: question 3 repeats question 1 "
                                       "(line 1): the same text, picture and options");
    EXPECT_EQ(r.out.contains(warning), p.repeats) << r.out.toStdString();
    // The second search is for the bare word, so a pair that is no repeat can't pass merely
    // because the warning was worded or numbered differently.
    EXPECT_EQ(r.out.contains(QStringLiteral("repeats")), p.repeats) << r.out.toStdString();
}

// Each row after the first changes one thing against capital. AnotherText and AnotherOptionText
// add only a blank at the end, so the comparison must not trim; OptionsSwapped moves each score
// along with its option, so order counts as well.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Repeats,
    ::testing::Values(Pair{"TheSame", capital, true},
                      Pair{"AnotherScore",
                           record(QStringLiteral("Столица России?"), QString(),
                                  QStringLiteral("Москва"), 2, QStringLiteral("Казань"), 0),
                           false},
                      Pair{"APicture",
                           record(QStringLiteral("Столица России?"), QStringLiteral("C:\\a.bmp"),
                                  QStringLiteral("Москва"), 1, QStringLiteral("Казань"), 0),
                           false},
                      Pair{"OptionsSwapped",
                           record(QStringLiteral("Столица России?"), QString(),
                                  QStringLiteral("Казань"), 0, QStringLiteral("Москва"), 1),
                           false},
                      Pair{"AnotherText",
                           record(QStringLiteral("Столица России? "), QString(),
                                  QStringLiteral("Москва"), 1, QStringLiteral("Казань"), 0),
                           false},
                      Pair{"AnotherOptionText",
                           record(QStringLiteral("Столица России?"), QString(),
                                  QStringLiteral("Москва"), 1, QStringLiteral("Казань "), 0),
                           false}),
    [](const auto& info) { return std::string(info.param.name); });

class Merge : public ::testing::Test {
protected:
    QString file(const QString& name, const QStringList& lines) {
        const QString path = folder.filePath(name);
        converttest::writeFile(path, converttest::tstBytes(lines));
        return path;
    }
    QTemporaryDir folder;
};

const QStringList rivers = record(QStringLiteral("Река?"), QString(), QStringLiteral("Волга"), 1,
                                  QStringLiteral("Обь"), 0);
const QStringList seas = record(QStringLiteral("Море?"), QString(), QStringLiteral("Чёрное"), 1,
                                QStringLiteral("Белое"), 0);

TEST_F(Merge, JoinsTheFilesInOrderAndNamesRepeatsAcrossThem) {
    const QString a = file(QStringLiteral("a.tst"), capital + rivers);
    const QString b = file(QStringLiteral("b.tst"), seas + capital);
    const QString out = folder.filePath(QStringLiteral("all.tst"));
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("merge"), a, b, QStringLiteral("-o"), out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Without --skip-duplicates the repeated question stays in the result and is only reported.
    EXPECT_EQ(converttest::readFile(out), converttest::tstBytes(capital + rivers + seas + capital));
    EXPECT_TRUE(r.out.contains(b +
                               QStringLiteral(":7: warning: question 2 repeats question 1 of ") +
                               a + QStringLiteral(" (line 1)")))
        << r.out.toStdString();
    // check names the same across the two files.
    const converttest::Outcome c = converttest::runCommand({QStringLiteral("check"), a, b});
    EXPECT_TRUE(c.out.contains(b +
                               QStringLiteral(":7: warning: question 2 repeats question 1 of ") +
                               a + QStringLiteral(" (line 1)")))
        << c.out.toStdString();
}

TEST_F(Merge, LeavesLaterCopiesOutWhenAskedAndSaysWhich) {
    const QString a = file(QStringLiteral("a.tst"), capital + rivers + capital);
    const QString b = file(QStringLiteral("b.tst"), rivers + seas);
    // The result goes over a, which is also the first input, so its questions must be read before
    // it is written. The old content is then expected under a~.
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("merge"), QStringLiteral("--skip-duplicates"), a, b,
                                 QStringLiteral("-o"), a});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(converttest::readFile(a), converttest::tstBytes(capital + rivers + seas));
    EXPECT_EQ(converttest::readFile(a + u'~'), converttest::tstBytes(capital + rivers + capital));
    EXPECT_TRUE(r.out.contains(a + QStringLiteral(":13: left out: question 3 repeats question 1")))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains(b + QStringLiteral(":1: left out: question 1 repeats question 2 of ")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 left out"))) << r.out.toStdString();
}

TEST_F(Merge, WritesNothingWhenAFileIsNotSound) {
    const QString a = file(QStringLiteral("a.tst"), capital);
    const QString b = folder.filePath(QStringLiteral("b.tst"));
    // The line ends are what is wrong here, as the lines themselves form a whole record. The sound
    // file a comes first, so the test also shows that no part of it is written.
    converttest::writeFile(b, "q\n.\na\n,0\nb\n.1\n");  // LF only
    const QString out = folder.filePath(QStringLiteral("all.tst"));
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("merge"), a, b, QStringLiteral("-o"), out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("tstconv check"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(Merge, GivesAPictureNamedFromItsFilesFolderItsFullPath) {
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("in")));
    // The picture is named without a folder, and the result lies one folder above a.tst, where
    // that name would no longer lead to it. The picture itself is not created, so merge has to
    // manage with the path alone.
    const QString a = file(QStringLiteral("in/a.tst"),
                           record(QStringLiteral("Карта?"), QStringLiteral("карта.bmp"),
                                  QStringLiteral("да"), 1, QStringLiteral("нет"), 0));
    const QString out = folder.filePath(QStringLiteral("all.tst"));
    const converttest::Outcome r =
        converttest::runCommand({QStringLiteral("merge"), a, QStringLiteral("-o"), out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QString full = folder.filePath(QStringLiteral("in/карта.bmp"));
    EXPECT_EQ(converttest::readFile(out),
              converttest::tstBytes(record(QStringLiteral("Карта?"), full, QStringLiteral("да"), 1,
                                           QStringLiteral("нет"), 0)));
    EXPECT_TRUE(r.out.contains(full)) << r.out.toStdString();
}

}  // namespace
