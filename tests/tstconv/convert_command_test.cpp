// tstconv convert from the command line: small files of every format into a
// question file and out of one, with the exact bytes and report lines.
#include "convert_test_support.h"

#include "questionlayout/questionlayout.h"

#include <QImage>

namespace {

using converttest::Outcome;
using converttest::runTool;
using converttest::tstBytes;

// One conversion into a question file: the input is written under its name in a fresh folder and
// converted, and the file, the report and the exit code are compared whole.
struct IntoCase {
    // GoogleTest builds the test's name from this, so it has to be unique in the table and made of
    // ASCII letters and digits.
    const char* name;
    // The ending chooses the format when the options hold no --from, and the name without its
    // folder opens each line of the report. Aiken's .txt is read with --from aiken.
    const char* inputName;
    QByteArray input;
    QStringList options;
    // Laid out as the file holds them: the text, a line with ".", then each option followed by its
    // score. A score is led by ",", the last one of a question by ".", so "a", ",1", "b", ".0" is
    // a right option and a wrong one.
    QStringList lines;  // of the question file; none when nothing is written
    QString report;
    // With --skip a refused question still gives 0 as long as another one is written. When every
    // question is refused, as in OtherKinds, nothing is written and the code is 1 even with
    // --skip.
    int code;
};

// GoogleTest makes a new fixture for each case, so out.tst cannot be left over from an earlier
// one; the check that no file was written relies on that.
class IntoTst : public ::testing::TestWithParam<IntoCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(IntoTst, WritesTheLinesAndReportsTheRest) {
    const IntoCase& c = GetParam();
    const QString in = folder.filePath(QString::fromLatin1(c.inputName));
    const QString out = folder.filePath(QStringLiteral("out.tst"));
    converttest::writeFile(in, c.input);
    const Outcome outcome = runTool(c.options + QStringList{in, out});
    EXPECT_EQ(outcome.code, c.code) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.toStdString(), c.report.toStdString());
    // Empty expected lines stand for a run that writes nothing: there must be no out.tst, not even
    // an empty one, and the error output must say something.
    if (c.lines.isEmpty()) {
        EXPECT_FALSE(QFile::exists(out)) << "nothing is written";
        EXPECT_FALSE(outcome.err.isEmpty());
    } else {
        EXPECT_EQ(converttest::readFile(out).toStdString(), tstBytes(c.lines).toStdString());
    }
}

const QByteArray moodleXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
  <question type="multichoice">
    <name><text>Дроби</text></name>
    <questiontext format="html"><text><![CDATA[<p>Половина от <i>четырёх</i>?</p>]]></text></questiontext>
    <defaultgrade>2.0000000</defaultgrade>
    <answer fraction="100"><text>2</text></answer>
    <answer fraction="50"><text>1</text></answer>
    <answer fraction="-50"><text>8</text></answer>
  </question>
  <question type="multichoice">
    <name><text>Без балла</text></name>
    <questiontext format="plain_text"><text>Треть?</text></questiontext>
    <defaultgrade>1</defaultgrade>
    <answer fraction="100"><text>да</text></answer>
    <answer fraction="33.33333"><text>почти</text></answer>
  </question>
  <question type="essay">
    <name><text>Эссе</text></name>
    <questiontext format="html"><text>Опишите лето</text></questiontext>
  </question>
</quiz>
)";

// The scale multiplies the fractions: at --scale 2 options at 100, 50 and -50 percent score 2, 1
// and -1, while at 1 a half is refused. The scale proposed serves the whole input: halves and
// thirds together give 6, although at 2 only the question with the third is reported. At
// 2147483647 a half is 1073741823.5, which must not pass for whole, and 0.001 percent would need
// 100000, beyond the 10000 that the report names as the highest tried. Without --skip one refusal
// keeps back the sound questions too.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntoTst,
    ::testing::Values(
        IntoCase{"GiftWeightsAtAScale",
                 "a.gift",
                 "::Q::Сколько?{=два ~%50%полтора ~%-50%ноль ~три}",
                 {QStringLiteral("--scale"), QStringLiteral("2")},
                 {QStringLiteral("Сколько?"), QStringLiteral("."), QStringLiteral("два"),
                  QStringLiteral(",2"), QStringLiteral("полтора"), QStringLiteral(",1"),
                  QStringLiteral("ноль"), QStringLiteral(",-1"), QStringLiteral("три"),
                  QStringLiteral(".0")},
                 QString(),
                 0},
        IntoCase{"GiftScaleRefusal",
                 "a.gift",
                 "::Q::Сколько?{=два ~%50%полтора}\n\nЕщё{=a ~b}",
                 {},
                 {},
                 QStringLiteral("a.gift:1: Question 1 \"Q\" (Сколько?): not taken: a score is not "
                                "whole at --scale 1; "
                                "--scale 2 makes every score of the input whole\n"),
                 1},
        IntoCase{"TheLeastScaleIsForTheWholeInput",
                 "a.gift",
                 "A{=a ~%50%b}\n\nB{=a ~%33.33333%b}",
                 {QStringLiteral("--scale"), QStringLiteral("2")},
                 {},
                 QStringLiteral(
                     "a.gift:3: Question 2 (B): not taken: a score is not whole at --scale 2; "
                     "--scale 6 makes every score of the input whole\n"),
                 1},
        IntoCase{
            "ALargeScaleRoundsNoHalfAway",
            "a.gift",
            "D{=a ~%50%b}",
            {QStringLiteral("--scale"), QStringLiteral("2147483647")},
            {},
            QStringLiteral(
                "a.gift:1: Question 1 (D): not taken: a score is not whole at --scale 2147483647; "
                "--scale 2 makes every score of the input whole\n"),
            1},
        IntoCase{"NoScaleMakesItWhole",
                 "a.gift",
                 "C{=a ~%0.001%b}",
                 {},
                 {},
                 QStringLiteral(
                     "a.gift:1: Question 1 (C): not taken: a score is not whole at --scale 1; "
                     "no scale up to 10000 makes every score of the input whole\n"),
                 1},
        IntoCase{"GiftSkipWritesTheRest",
                 "a.gift",
                 "::Q::Сколько?{=два ~%50%полтора}\n\nЕщё{=a ~b}",
                 {QStringLiteral("--skip")},
                 {QStringLiteral("Ещё"), QStringLiteral("."), QStringLiteral("a"),
                  QStringLiteral(",1"), QStringLiteral("b"), QStringLiteral(".0")},
                 QStringLiteral("a.gift:1: Question 1 \"Q\" (Сколько?): not taken: a score is not "
                                "whole at --scale 1; "
                                "--scale 2 makes every score of the input whole\n"),
                 0},
        IntoCase{"GiftMissingWordAndTrueFalse",
                 "a.gift",
                 "Москва — {=столица ~село} России.\n\nЗемля круглая.{T}",
                 {},
                 {QStringLiteral("Москва — _____ России."), QStringLiteral("."),
                  QStringLiteral("столица"), QStringLiteral(",1"), QStringLiteral("село"),
                  QStringLiteral(".0"), QStringLiteral("Земля круглая."), QStringLiteral("."),
                  QStringLiteral("True"), QStringLiteral(",1"), QStringLiteral("False"),
                  QStringLiteral(".0")},
                 QString(),
                 0},
        IntoCase{"GiftEscapesAndParagraphs",
                 "a.gift",
                 "::Q\\:1::Первая строка\\nвторая \\{x\\}{=\\~a\\= ~b\\#}",
                 {},
                 {QStringLiteral("Первая строка"), QStringLiteral("вторая {x}"),
                  QStringLiteral("."), QStringLiteral("~a="), QStringLiteral(",1"),
                  QStringLiteral("b#"), QStringLiteral(".0")},
                 QString(),
                 0},
        IntoCase{"SevenOptions",
                 "a.gift",
                 "Q{=1 ~2 ~3 ~4 ~5 ~6 ~7}",
                 {},
                 {},
                 QStringLiteral("a.gift:1: Question 1 (Q): not taken: it has 7 options; a question "
                                "file holds 2 to 6\n"),
                 1},
        IntoCase{"NoWindows1251",
                 "a.gift",
                 "::Знак::Верно ✓?{=да ~нет}",
                 {},
                 {},
                 QStringLiteral(
                     "a.gift:1: Question 1 \"Знак\" (Верно ✓?): not taken: Windows-1251 cannot "
                     "hold \"✓\" (U+2713)\n"),
                 1},
        IntoCase{
            "OtherKinds",
            "a.gift",
            "Q{=x}\n\nQ{#1:0}\n\nQ{=a -> b =c -> d}\n\nQ{}\n\nQ",
            {QStringLiteral("--skip")},
            {},
            QStringLiteral("a.gift:1: Question 1 (Q): not taken: a short-answer question\n"
                           "a.gift:3: Question 2 (Q): not taken: a numerical question\n"
                           "a.gift:5: Question 3 (Q): not taken: a matching question\n"
                           "a.gift:7: Question 4 (Q): not taken: an essay question\n"
                           "a.gift:9: Question 5 (Q): not taken: a description, with no answers\n"),
            1},
        IntoCase{
            "Aiken",
            "a.txt",
            "Что тяжелее?\nA) килограмм пуха\nB. тонна железа\nANSWER: B\n",
            {QStringLiteral("--from"), QStringLiteral("aiken"), QStringLiteral("--scale"),
             QStringLiteral("5")},
            {QStringLiteral("Что тяжелее?"), QStringLiteral("."), QStringLiteral("килограмм пуха"),
             QStringLiteral(",0"), QStringLiteral("тонна железа"), QStringLiteral(".5")},
            QString(),
            0},
        IntoCase{
            "MoodleXmlGradesAndScale",
            "bank.xml",
            moodleXml,
            {QStringLiteral("--skip")},
            {QStringLiteral("Половина от четырёх?"), QStringLiteral("."), QStringLiteral("2"),
             QStringLiteral(",2"), QStringLiteral("1"), QStringLiteral(",1"), QStringLiteral("8"),
             QStringLiteral(".-1")},
            QStringLiteral("bank.xml:11: Question 2 \"Без балла\" (Треть?): not taken: a score is "
                           "not whole at --scale 1; "
                           "--scale 3 makes every score of the input whole\n"
                           "bank.xml:18: Question 3 \"Эссе\" (Опишите лето): not taken: a question "
                           "of the type essay\n"),
            0}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected lines come from questionlayout::lines itself, so the test holds the converter to
// that layout whatever its line width is. TEST does not use the fixture class of the same name,
// which is why the folder is made here.
TEST(IntoTst, TextIsLaidOutAsTheWindowLaysItOut) {
    QTemporaryDir folder;
    const QString paragraph = QStringLiteral(
        "Прочитайте внимательно условие задачи и выберите из приведённых ниже вариантов тот, "
        "который кажется вам единственно верным");
    const QString in = folder.filePath(QStringLiteral("long.gift"));
    // Two characters, a backslash and an n, are the escape for a line break in GIFT;
    // questionlayout::lines below gets a real newline for the same break.
    converttest::writeFile(in, (paragraph + QStringLiteral("\\nВторой абзац.{=a ~b}")).toUtf8());
    const QString out = folder.filePath(QStringLiteral("long.tst"));
    ASSERT_EQ(runTool({in, out}).code, 0);
    const QStringList lines = questionlayout::lines(paragraph + QStringLiteral("\nВторой абзац."));
    // Two paragraphs that fit would give 2 lines. More than 2 proves that the long one was broken,
    // without which the comparison would say nothing about wrapping.
    ASSERT_GT(lines.size(), 2) << "the paragraph is wrapped";
    EXPECT_EQ(
        converttest::readFile(out),
        tstBytes(lines + QStringList{QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",1"),
                                     QStringLiteral("b"), QStringLiteral(".0")}));
}

// One conversion out of a question file, in.tst. The report names a question by its number alone,
// with no file name and line in front, unlike the report on text input.
struct OutCase {
    const char* name;
    QStringList lines;  // of the question file
    // Its ending chooses the format for .gift and .xml. For .txt the options have to name it with
    // --to; UsageErrors shows that leaving it out is a usage error.
    const char* outputName;
    QStringList options;
    QByteArray output;  // empty: nothing is written
    QString report;
    int code;
};

class OutOfTst : public ::testing::TestWithParam<OutCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(OutOfTst, WritesTheBytesAndReportsTheRest) {
    const OutCase& c = GetParam();
    const QString in = folder.filePath(QStringLiteral("in.tst"));
    const QString out = folder.filePath(QString::fromLatin1(c.outputName));
    converttest::writeFile(in, tstBytes(c.lines));
    const Outcome outcome = runTool(c.options + QStringList{in, out});
    EXPECT_EQ(outcome.code, c.code) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.toStdString(), c.report.toStdString());
    if (c.output.isEmpty()) {
        EXPECT_FALSE(QFile::exists(out)) << "nothing is written";
    } else {
        EXPECT_EQ(converttest::readFile(out).toStdString(), c.output.toStdString());
    }
}

// Scores of 3, 0 and 7, the highest being 7. The first is 3 / 7 = 42.8571 percent, which Moodle
// does not accept: it is refused by default, and --grades nearest writes 40, which is closer than
// 50.
const QStringList thirds{QStringLiteral("Сколько?"), QStringLiteral("."),    QStringLiteral("три"),
                         QStringLiteral(",3"),       QStringLiteral("ноль"), QStringLiteral(",0"),
                         QStringLiteral("семь"),     QStringLiteral(".7")};

// An option's percentage is its score divided by the question's highest: with 2, 0, 1 and -1 the
// first gets "=" and the others 0, 50 and -50 percent. A 0 is normally left out, but an option
// that starts with "%" needs it, or its own text would be read as a weight; one that starts with
// "[" gets [plain] in front, or it could be read as a format. A highest score of 0 gives nothing
// to divide by and is refused. Questions keep their input numbers, so after a skipped first one
// the next is still Q2.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfTst,
    ::testing::Values(
        OutCase{
            "Gift",
            {QStringLiteral("Какой город :: {столица}?"), QStringLiteral("./"),
             QStringLiteral("C:\\pic\\none.bmp"), QStringLiteral("=Москва"), QStringLiteral(",2"),
             QStringLiteral("%Тверь"), QStringLiteral(",0"), QStringLiteral("[Казань]"),
             QStringLiteral(",1"), QStringLiteral("~Орёл#"), QStringLiteral(".-1")},
            "out.gift",
            {},
            "// Q1\n::Q1::[plain]Какой город \\:\\: \\{столица\\}?{\n\t=\\=Москва\n\t~%0%%Тверь\n"
            "\t~%50%[plain][Казань]\n\t~%-50%\\~Орёл\\#\n}\n\n",
            QStringLiteral(
                "Question 1 (Какой город :: {столица}?): its picture is left out: the format "
                "holds no pictures\n"),
            0},
        OutCase{"MoodleRefusesAFractionOffItsList",
                thirds,
                "out.xml",
                {},
                {},
                QStringLiteral("Question 1 (Сколько?): not taken: score 3 of 7 is 42.8571%, a "
                               "fraction Moodle does "
                               "not accept (--grades nearest takes the nearest)\n"),
                1},
        OutCase{"GiftNearest",
                thirds,
                "out.gift",
                {QStringLiteral("--grades"), QStringLiteral("nearest")},
                "// Q1\n::Q1::[plain]Сколько?{\n\t~%40%три\n\t~ноль\n\t=семь\n}\n\n",
                QStringLiteral(
                    "Question 1 (Сколько?): score 3 of 7 written as 40% instead of 42.8571%\n"),
                0},
        OutCase{
            "NoPositiveScore",
            {QStringLiteral("Q"), QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",0"),
             QStringLiteral("b"), QStringLiteral(".-1")},
            "out.gift",
            {},
            {},
            QStringLiteral(
                "Question 1 (Q): not taken: its highest score is 0, not above 0 (--grades nearest "
                "writes it with only its first best option right)\n"),
            1},
        OutCase{
            "EveryOptionBest",
            {QStringLiteral("Q"), QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",1"),
             QStringLiteral("b"), QStringLiteral(".1")},
            "out.gift",
            {QStringLiteral("--grades"), QStringLiteral("nearest")},
            "// Q1\n::Q1::[plain]Q{\n\t=a\n\t~b\n}\n\n",
            QStringLiteral(
                "Question 1 (Q): every option has its highest score; written with only its first "
                "best option right\n"),
            0},
        OutCase{
            "EmptyOptionForMoodle",
            {QStringLiteral("Q"), QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",1"),
             QString(), QStringLiteral(".0"), QStringLiteral("R"), QStringLiteral("."),
             QStringLiteral(" a "), QStringLiteral(",1"), QStringLiteral("b"),
             QStringLiteral(".0")},
            "out.gift",
            {QStringLiteral("--skip")},
            "// Q2\n::Q2::[plain]R{\n\t= a \n\t~b\n}\n\n",
            QStringLiteral(
                "Question 1 (Q): not taken: an option has no text, and Moodle drops such options\n"
                "Question 2 (R): blanks at the start or end of a text are lost\n"),
            0},
        OutCase{
            "AikenNeedsOneRightOption",
            {QStringLiteral("Q"),  QStringLiteral("."),  QStringLiteral("a"),
             QStringLiteral(",1"), QStringLiteral("b"),  QStringLiteral(",1"),
             QStringLiteral("c"),  QStringLiteral(".0"), QStringLiteral("Вопрос"),
             QStringLiteral("."),  QStringLiteral("a"),  QStringLiteral(",2"),
             QStringLiteral("b"),  QStringLiteral(".1"), QStringLiteral("R"),
             QStringLiteral("."),  QStringLiteral("a"),  QStringLiteral(",1"),
             QStringLiteral("b"),  QStringLiteral(".0")},
            "out.txt",
            {QStringLiteral("--to"), QStringLiteral("aiken"), QStringLiteral("--skip")},
            "Вопрос\nA) a\nB) b\nANSWER: A\n\n",
            QStringLiteral(
                "Question 1 (Q): not taken: Aiken holds only questions with exactly one right "
                "option\n"
                "Question 2 (Вопрос): the scores of its wrong options are lost\n"
                "Question 3 (R): not taken: a line of its text would not read back in Aiken: R\n"),
            0}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading has to undo the layout: a break that wrapping made disappears, while the break between
// the two short lines, which would fit on one, stays.
TEST(OutOfTst, WrappedLinesComeBackAsOneParagraph) {
    QTemporaryDir folder;
    const QString paragraph = QStringLiteral(
        "Прочитайте внимательно условие задачи и выберите из приведённых ниже вариантов тот, "
        "который кажется вам единственно верным");
    const QStringList text =
        questionlayout::lines(paragraph + QStringLiteral("\nкороткая\nстрока"));
    // Unwrapped, the text would be 3 lines, one for each paragraph; a fourth shows that there is a
    // wrapped line to join.
    ASSERT_GT(text.size(), 3);
    const QString in = folder.filePath(QStringLiteral("in.tst"));
    converttest::writeFile(
        in,
        tstBytes(text + QStringList{QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",1"),
                                    QStringLiteral("b"), QStringLiteral(".0")}));
    const QString gift = folder.filePath(QStringLiteral("out.gift"));
    ASSERT_EQ(runTool({in, gift}).code, 0);
    // The paragraph is searched for in one piece, so a break left at a wrap fails here. The
    // closing "{" pins that the answers follow the text directly, with no line break between.
    EXPECT_TRUE(converttest::readFile(gift).contains(
        (paragraph + QStringLiteral("\\nкороткая\\nстрока{")).toUtf8()));
}

// Each command line is wrong in one way and must give 2, kept apart from 1, the code for a
// question not taken. The input itself is sound, so the failure comes from the arguments.
TEST(Convert, UsageErrors) {
    QTemporaryDir folder;
    const QString tst = folder.filePath(QStringLiteral("a.tst"));
    converttest::writeFile(
        tst, tstBytes({QStringLiteral("Q"), QStringLiteral("."), QStringLiteral("a"),
                       QStringLiteral(",1"), QStringLiteral("b"), QStringLiteral(".0")}));
    // In order: no output name, a question file as both input and output, a .txt without --to, an
    // unknown format, a scale of 0, and a word that --grades does not know.
    for (const QStringList& args :
         {QStringList{tst}, QStringList{tst, folder.filePath(QStringLiteral("b.tst"))},
          QStringList{tst, folder.filePath(QStringLiteral("b.txt"))},
          QStringList{QStringLiteral("--to"), QStringLiteral("word"), tst,
                      folder.filePath(QStringLiteral("b.txt"))},
          QStringList{QStringLiteral("--scale"), QStringLiteral("0"), tst,
                      folder.filePath(QStringLiteral("b.gift"))},
          QStringList{QStringLiteral("--grades"), QStringLiteral("near"), tst,
                      folder.filePath(QStringLiteral("b.gift"))}}) {
        const Outcome outcome = runTool(args);
        EXPECT_EQ(outcome.code, 2) << args.join(u' ').toStdString();
        EXPECT_FALSE(outcome.err.isEmpty());
    }
    const Outcome help = runTool({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("--grades")));
    EXPECT_TRUE(help.out.contains(QLatin1String("tstconv convert course.gift quiz.tst")));
}

TEST(Convert, TheReplacedFileIsKeptAndTheInputIsNeverTheOutput) {
    QTemporaryDir folder;
    const QString gift = folder.filePath(QStringLiteral("a.gift"));
    const QString tst = folder.filePath(QStringLiteral("a.tst"));
    converttest::writeFile(gift, "Q{=a ~b}");
    converttest::writeFile(tst, "old");
    // The old content has to end up in a.tst~, the output's name with a tilde added.
    ASSERT_EQ(runTool({gift, tst}).code, 0);
    EXPECT_EQ(converttest::readFile(tst + QLatin1Char('~')), QByteArray("old"));
    // The name ends in .gift, so --to tst is what asks for a question file here. The run must fail
    // because both names are one file, and that file must keep its bytes.
    const Outcome same = runTool({QStringLiteral("--to"), QStringLiteral("tst"), gift, gift});
    EXPECT_NE(same.code, 0);
    EXPECT_EQ(converttest::readFile(gift), QByteArray("Q{=a ~b}"));
    // /dev/zero never ends, so reading it to its end would never return. Its name has no ending to
    // tell the format either, hence --from gift.
    const Outcome special = runTool(
        {QStringLiteral("--from"), QStringLiteral("gift"), QStringLiteral("/dev/zero"), tst});
    EXPECT_EQ(special.code, 1);
    EXPECT_TRUE(special.err.contains(QLatin1String("Nothing written")));
}

// The same lines as the sound file of UsageErrors, but joined by bare line feeds instead of made
// by tstBytes. That is enough to refuse the file with nothing written, and the message points to
// tstconv check.
TEST(Convert, AnUnsoundQuestionFileIsNotConverted) {
    QTemporaryDir folder;
    const QString tst = folder.filePath(QStringLiteral("a.tst"));
    converttest::writeFile(tst, "Q\n.\na\n,1\nb\n.0\n");
    const Outcome outcome = runTool({tst, folder.filePath(QStringLiteral("a.gift"))});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains(QLatin1String("tstconv check")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("a.gift"))));
}

// convert --help gives convert's own exit codes: 1 is a question not taken.
TEST(Convert, HelpGivesItsOwnExitCodes) {
    const Outcome help = runTool({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    // Only the part from the heading on is searched, so the same words earlier in the help cannot
    // satisfy the checks.
    const QString codes = help.out.mid(help.out.indexOf(QLatin1String("Exit codes:")));
    EXPECT_TRUE(codes.contains(QLatin1String("0  OUT is written"))) << codes.toStdString();
    EXPECT_TRUE(codes.contains(QLatin1String("1  a question was not taken")))
        << codes.toStdString();
    EXPECT_TRUE(codes.contains(QLatin1String("2  the command line is wrong")))
        << codes.toStdString();
    EXPECT_FALSE(codes.contains(QLatin1String("every file is as it should be")))
        << codes.toStdString();
}

}  // namespace
