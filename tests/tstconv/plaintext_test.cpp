// The plain-text form on tricky texts: whatever a text holds, it is written
// as it is, after its marker, and read back as the same text, never as
// structure.
#include "convert_test_support.h"
#include "support/random_runs.h"

#include "questionfile/question.h"
#include "tstconv/fieldlines.h"
#include "tstconv/formats/plaintext.h"
#include "tstconv/plaintextfile.h"

#include <gtest/gtest.h>

namespace {

using formats::PlainQuestion;

// One case of the suite. The name becomes part of the test's name, so it must be unique and hold
// nothing but letters and digits. The text must not be empty, because expectedLine() takes its
// last character.
struct Tricky {
    const char* name;
    QString text;
};

// The sentence is 44 characters long, so the loop stops after 455 of them, at 20020 characters,
// and the cut leaves exactly 20000. The last sentence then breaks off after its 24th character, a
// letter, so the long text takes no end mark.
QString longText() {
    QString text;
    while (text.size() < 20000) {
        text += QStringLiteral("Съешь же ещё этих мягких французских булок. ");
    }
    return text.left(20000);
}

std::vector<Tricky> trickyTexts() {
    return {
        {"QuestionStart", QStringLiteral("===")},
        {"QuestionStartNumbered", QStringLiteral("=== 2")},
        {"TextMarker", QStringLiteral("> text")},
        {"TextMarkerAlone", QStringLiteral(">")},
        {"PictureMarker", QStringLiteral("@ C:\\a.bmp")},
        {"OptionMarker", QStringLiteral("[1] four")},
        {"Bracket", QStringLiteral("[")},
        {"Note", QStringLiteral("# note")},
        {"Dot", QStringLiteral(".")},
        {"DotSlash", QStringLiteral("./")},
        {"CommaScore", QStringLiteral(",1")},
        {"DotScore", QStringLiteral(".0")},
        {"Blank", QStringLiteral(" ")},
        {"LeadingBlanks", QStringLiteral("  two blanks first")},
        {"TrailingBlanks", QStringLiteral("two blanks last  ")},
        {"TrailingNoBreakSpace", QStringLiteral("no-break space last\u00A0")},
        {"TrailingSoftHyphen", QStringLiteral("soft hyphen last\u00AD")},
        {"Tab", QStringLiteral("\ttab\t")},
        {"Cyrillic", QStringLiteral("Какой город является столицей России? «Москва» — №1")},
        {"Long", longText()},
    };
}

// The text form's lines of a piece: the marker, one space and the text as it
// is, with the end mark only after a blank.
QString expectedLine(const QString& marker, const QString& text) {
    // back() needs a text that is not empty; an option without text is checked apart from this
    // helper.
    const QChar last = text.back();
    // isSpace() covers the space, the tab and the no-break space. The soft hyphen is no space but
    // a format character, so it is caught by the last of the three tests.
    const bool mark = last.isSpace() || last.category() == QChar::Other_Control ||
                      last.category() == QChar::Other_Format;
    // The text's own leading blanks come after the marker's one space: "  two blanks first" after
    // ">" has three spaces before its first word.
    return marker + u' ' + text + (mark ? QString(QChar(formats::endMark)) : QString());
}

class TrickyText : public ::testing::TestWithParam<Tricky> {};

TEST_P(TrickyText, IsWrittenAsItIsAndReadBackAsText) {
    const QString& t = GetParam().text;
    // The tricky text stands in every field that holds text: both paragraphs, the picture and two
    // options, with an option of no text between them.
    PlainQuestion question;
    question.text = t + u'\n' + t;  // two paragraphs
    question.picture = t;
    question.options = {{t, 1}, {QString(), -2}, {t, 0}};
    // Writing the question twice puts its last option right before another question's start, so a
    // text taken for structure shows in the number of questions as well as in their content.
    const QByteArray bytes = formats::writePlainText({question, question});
    const QString written = QString::fromUtf8(bytes);
    // The line ends on both sides make the match a whole line. An end mark that is missing or
    // added fails here, even if reading back would still give the same text.
    EXPECT_TRUE(written.contains(u'\n' + expectedLine(QStringLiteral(">"), t) + u'\n'));
    EXPECT_TRUE(written.contains(u'\n' + expectedLine(QStringLiteral("@"), t) + u'\n'));
    EXPECT_TRUE(written.contains(u'\n' + expectedLine(QStringLiteral("[1]"), t) + u'\n'));
    // An option without text is its score alone, with no blank after the bracket.
    EXPECT_TRUE(written.contains(QStringLiteral("\n[-2]\n")));

    const formats::PlainReading reading =
        formats::readPlainText(bytes, tstconv::questionFileRefusal);
    // The message is built only when the assertion fails, and then there is an error for front()
    // to give.
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front().message.toStdString();
    ASSERT_EQ(reading.questions.size(), 2U);
    EXPECT_EQ(reading.questions[0], question);
    EXPECT_EQ(reading.questions[1], question);
}

// Read the other way: a text a teacher types, each tricky text after its
// marker, gives that text.
TEST_P(TrickyText, TypedAfterItsMarkerIsTakenAsText) {
    const QString& t = GetParam().text;
    // Here no end mark is typed: "two blanks last  " stands with its bare blanks at the line's
    // end, and they must be kept all the same. The lone ">" between the two copies is an empty
    // paragraph.
    const QString typed = QStringLiteral("=== 1\n> ") + t + QStringLiteral("\n>\n> ") + t +
                          QStringLiteral("\n@ ") + t + QStringLiteral("\n[3] ") + t +
                          QStringLiteral("\n[-1]\n");
    const formats::PlainReading reading =
        formats::readPlainText(typed.toUtf8(), tstconv::questionFileRefusal);
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front().message.toStdString();
    ASSERT_EQ(reading.questions.size(), 1U);
    const PlainQuestion& q = reading.questions.front();
    // Three text lines give three paragraphs, the middle one empty, so two line ends stand between
    // the copies.
    EXPECT_EQ(q.text, t + QStringLiteral("\n\n") + t);
    EXPECT_EQ(q.picture, t);
    ASSERT_EQ(q.options.size(), 2U);
    EXPECT_EQ(q.options[0], (formats::PlainOption{t, 3}));
    EXPECT_EQ(q.options[1], (formats::PlainOption{QString(), -1}));
}

// A question file the window would write, whose texts are the tricky text,
// goes to the text form and back byte for byte, and nothing is reported.
TEST_P(TrickyText, ComesBackThroughTheTextFormByteForByte) {
    const QString& t = GetParam().text;
    questionfile::Question question;
    // A question line that is a marker or a score line is one no question file can hold.
    const bool marker = randomruns::isMarkerLine(t);
    // Such a case uses "q" as its question text, while its picture and options still carry the
    // tricky text.
    question.lines = tstconv::sharedFieldLines().lines(marker ? QStringLiteral("q")
                                                              : t + QStringLiteral("\n\n") + t);
    question.picture = QStringLiteral("/pictures/") + t;  // a full path, as the window's are
    question.options = {{t, 1}, {QString(), -2}, {t, 0}};
    QStringList lines;
    // Two records in a row test the border between them too.
    for (int i = 0; i < 2; ++i) {
        lines += questionfile::recordLines(question);
    }
    const QTemporaryDir folder;
    const QString tst = folder.filePath(QStringLiteral("q.tst"));
    const QString txt = folder.filePath(QStringLiteral("q.txt"));
    const QString back = folder.filePath(QStringLiteral("back.tst"));
    converttest::writeFile(tst, converttest::tstBytes(lines));
    // The second run reads what this one writes, so a failed exit code has to end the test at
    // once.
    const converttest::Outcome there =
        converttest::runTool({QStringLiteral("--to"), QStringLiteral("text"), tst, txt});
    ASSERT_EQ(there.code, 0) << there.err.toStdString();
    // Errors found in the input go to standard output, as the last test shows, so an empty output
    // means a clean conversion.
    EXPECT_EQ(there.out, QString());
    const converttest::Outcome home =
        converttest::runTool({QStringLiteral("--from"), QStringLiteral("text"), txt, back});
    ASSERT_EQ(home.code, 0) << home.err.toStdString() << home.out.toStdString();
    // The result is compared with the first question file, so a loss on the way there or on the
    // way back shows.
    EXPECT_EQ(converttest::readFile(back), converttest::readFile(tst));
}

INSTANTIATE_TEST_SUITE_P(Texts, TrickyText, ::testing::ValuesIn(trickyTexts()),
                         [](const auto& info) { return std::string(info.param.name); });

// Question texts whose paragraphs are empty or look like the form's lines.
struct Paragraphs {
    const char* name;
    QString text;
};

class QuestionParagraphs : public ::testing::TestWithParam<Paragraphs> {};

TEST_P(QuestionParagraphs, ComeBackAsTheyWere) {
    PlainQuestion question;
    question.text = GetParam().text;
    // Two options, because the reader refuses a question with one, as the OneOption case below
    // shows.
    question.options = {{QStringLiteral("a"), 0}, {QStringLiteral("b"), 1}};
    const formats::PlainReading reading =
        formats::readPlainText(formats::writePlainText({question}), tstconv::questionFileRefusal);
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front().message.toStdString();
    ASSERT_EQ(reading.questions.size(), 1U);
    EXPECT_EQ(reading.questions.front(), question);
}

// A line end parts paragraphs, so "\n" is two empty ones and "a\n" ends in an empty one, and
// neither may be trimmed. The last two cases hold a whole record, one of the text form and one of
// the question file, which must stay the text of a single question.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuestionParagraphs,
    ::testing::Values(Paragraphs{"None", QString()}, Paragraphs{"OneEmpty", QStringLiteral("\n")},
                      Paragraphs{"EmptyBetween", QStringLiteral("a\n\nb")},
                      Paragraphs{"EmptyLast", QStringLiteral("a\n")},
                      Paragraphs{"EmptyFirst", QStringLiteral("\na")},
                      Paragraphs{"ARecordInside", QStringLiteral("=== 2\n> x\n@ p\n[1] y\n[0] z")},
                      Paragraphs{"QuestionFileRecord", QStringLiteral("q\n.\na\n,0\nb\n.1")}),
    [](const auto& info) { return std::string(info.param.name); });

// What is wrong is said with its line, and nothing else is made of it.
struct Wrong {
    const char* name;
    // Bytes and not a QString, since one case is not valid UTF-8.
    QByteArray text;
    // Counted from 1, with notes and empty lines included.
    int line;
    const char* says;
};

class WrongText : public ::testing::TestWithParam<Wrong> {};

TEST_P(WrongText, IsAnErrorOfItsLine) {
    const Wrong& w = GetParam();
    const formats::PlainReading reading =
        formats::readPlainText(w.text, tstconv::questionFileRefusal);
    ASSERT_FALSE(reading.errors.empty());
    // Errors after the first are not compared, so a case may cause more than one.
    EXPECT_EQ(reading.errors.front().line, w.line);
    EXPECT_TRUE(reading.errors.front().message.contains(QString::fromUtf8(w.says)))
        << reading.errors.front().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongText,
    ::testing::Values(
        Wrong{"TextWithoutMarker", "=== 1\n> q\nfour\n[1] a\n[0] b\n", 3, "none of them"},
        Wrong{"NoQuestionStart", "# a note\n> q\n[1] a\n[0] b\n", 2, "\"===\""},
        Wrong{"WordsOnTheStart", "=== about rivers\n> q\n[1] a\n[0] b\n", 1, "nothing else"},
        Wrong{"OneOption", "=== 1\n> q\n[1] a\n", 1, "has 1 options"},
        Wrong{"SevenOptions", "=== 1\n[1]\n[1]\n[1]\n[1]\n[1]\n[1]\n[1]\n", 1, "has 7"},
        Wrong{"ScoreNotANumber", "=== 1\n[one] a\n[0] b\n", 2, "in brackets"},
        Wrong{"ScoreBeyond32Bits", "=== 1\n[2147483648] a\n[0] b\n", 2, "2147483647"},
        Wrong{"TextAfterOptions", "=== 1\n[1] a\n[0] b\n> more\n", 4, "comes before"},
        Wrong{"PictureAfterOptions", "=== 1\n[1] a\n@ p.bmp\n[0] b\n", 3, "before the options"},
        Wrong{"TwoPictures", "=== 1\n@ a.bmp\n@ b.bmp\n[1] a\n[0] b\n", 3, "one picture"},
        Wrong{"EmptyPicture", "=== 1\n@\n[1] a\n[0] b\n", 2, "no picture"},
        Wrong{"EmptyLineInText", "=== 1\n> a\n\n> b\n[1] a\n[0] b\n", 3, "empty paragraph"},
        Wrong{"NotInTheCodePage", "=== 1\n> 😀\n[1] a\n[0] b\n", 2, "U+1F600"},
        Wrong{"EndMarkInside", "=== 1\n[1] a\u23CE b\n[0] b\n", 2, "U+23CE"},
        Wrong{"NotUtf8", "=== 1\n> \xcf\xf0\xe8\n[1] a\n[0] b\n", 2, "UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// What an editor adds or keeps is read as the teacher means it.
TEST(PlainText, TakesWindowsLineEndsAByteOrderMarkAndIndentedLines) {
    // The input mixes a byte order mark before the first "===", CR LF line ends, indents of blanks
    // and of a tab, a score with no blank after its bracket and one with blanks inside. The empty
    // line is no error here, because no further text line follows it, unlike in EmptyLineInText.
    const formats::PlainReading reading = formats::readPlainText(
        "\xEF\xBB\xBF=== 1\r\n  > q \xE2\x8F\x8E\r\n\r\n\t[1]a\r\n  [ -2 ] b\r\n",
        tstconv::questionFileRefusal);
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front().message.toStdString();
    ASSERT_EQ(reading.questions.size(), 1U);
    // The end mark, E2 8F 8E in UTF-8, is taken off, and the blank before it stays.
    EXPECT_EQ(reading.questions[0].text, QStringLiteral("q "));
    EXPECT_EQ(
        reading.questions[0].options,
        (std::vector<formats::PlainOption>{{QStringLiteral("a"), 1}, {QStringLiteral("b"), -2}}));
}

}  // namespace

namespace {

// A text whose question file the reader would part otherwise: its text line
// "." and its picture ",0" make another reading of the lines the better one.
TEST(PlainText, AQuestionThatWouldReadBackOtherwiseIsNotWritten) {
    const QTemporaryDir folder;
    const QString txt = folder.filePath(QStringLiteral("q.txt"));
    const QString tst = folder.filePath(QStringLiteral("q.tst"));
    converttest::writeFile(txt, "=== 1\n> a\n[1] b\n[0] c\n\n=== 2\n> .\n@ ,0\n[0] .\n[1] .\n");
    const converttest::Outcome r =
        converttest::runTool({QStringLiteral("--from"), QStringLiteral("text"), txt, tst});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(txt + QStringLiteral(":6: error: the question file would not read")))
        << r.out.toStdString();
    // The first question is sound, yet no part of the output may be left behind: one refused
    // question stops the whole file.
    EXPECT_FALSE(QFile::exists(tst));
}

}  // namespace
