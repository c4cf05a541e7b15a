// Out of a question file, each format written so that Moodle reads what was
// meant: Moodle XML's texts in CDATA where HTML would escape a character,
// Aiken's question on its one line, GIFT's empty text without a format.
#include "convert_test_support.h"

#include "tstconv/formats/gift.h"
#include "tstconv/formats/moodlexml.h"
#include "tstconv/formats/qti.h"
#include "tstconv/formats/zippackage.h"

#include <QImage>

namespace {

using converttest::readFile;
using converttest::runTool;
using converttest::tstBytes;
using converttest::writeFile;

// One row of the table: a question file to convert, and what the tool must print and write for it.
// A record is the lines of the question's text, if it has any, then "." to end the text, then the
// options. A score line follows each option, with "," before the score where another option comes
// after it and "." before the score of the last one.
struct OutputCase {
    const char* name;
    QStringList record;  // the question file's lines
    const char* output;  // its extension tells the format
    // Empty, or --to and a format's name in that order: the way back takes the second item as the
    // name to give to --from.
    QStringList options;
    // Compared whole with standard output, so a row with an empty report fails if the tool says
    // anything there.
    const char* report;
    const char* written;  // a part of the output, or all of it for the text formats
    bool whole;           // written is the whole output
    bool readsBack;       // the output converts back to the same question file
};

// GoogleTest finds this by the type of its argument and shows the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class Output : public ::testing::TestWithParam<OutputCase> {
protected:
    // GoogleTest makes a new fixture for each row, so the fixed names in.tst and back.tst cannot
    // meet files of another row.
    QTemporaryDir folder;
};

// Converts the record, checks the exit code, the report and the output, and for a row with
// readsBack converts the output again and compares the result with the first input byte for byte.
TEST_P(Output, IsWrittenAsMoodleReadsIt) {
    const OutputCase& c = GetParam();
    const QString in = folder.filePath(u"in.tst"_qs);
    writeFile(in, tstBytes(c.record));
    const QString out = folder.filePath(QString::fromLatin1(c.output));
    const converttest::Outcome outcome = runTool(c.options + QStringList{in, out});
    EXPECT_EQ(outcome.code, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.toStdString(), c.report);
    const std::string written = readFile(out).toStdString();
    if (c.whole) {
        EXPECT_EQ(written, c.written);
    } else {
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
    }
    if (c.readsBack) {
        const QString back = folder.filePath(u"back.tst"_qs);
        // Without options the extension tells the format on the way back too. With them the name
        // is reused: --to aiken on the way out becomes --from aiken here. A failed run stops the
        // row before back.tst is read.
        ASSERT_EQ(
            runTool(c.options.isEmpty() ? QStringList{out, back}
                                        : QStringList{u"--from"_qs, c.options.at(1), out, back})
                .code,
            0);
        EXPECT_EQ(readFile(back), tstBytes(c.record));
    }
}

// A CDATA section cannot hold its own end mark, so a]]>b goes into two sections, the first holding
// a]] and the second >b, which an XML reader joins again. The Aiken row with two lines of text has
// readsBack false: they come out as one line, and nothing in the output tells where they were
// parted.
INSTANTIATE_TEST_SUITE_P(
    Rows, Output,
    ::testing::Values(
        OutputCase{
            "MoodleXmlKeepsTheBlankAfterAQuote",
            {u"\"кавычки\" и <b> & c"_qs, u"."_qs, u"a & b"_qs, u",1"_qs, u"\"c\""_qs, u".0"_qs},
            "out.xml",
            {},
            "",
            "<questiontext format=\"plain_text\">\n"
            "            <text><![CDATA[\"кавычки\" и <b> & c]]></text>\n"
            "        </questiontext>",
            false,
            true},
        OutputCase{"MoodleXmlSplitsTheEndOfCdataInTheText",
                   {u"a]]>b"_qs, u"."_qs, u"'x'"_qs, u",1"_qs, u"y"_qs, u".0"_qs},
                   "out.xml",
                   {},
                   "",
                   "<text><![CDATA[a]]]]><![CDATA[>b]]></text>",
                   false,
                   true},
        OutputCase{"MoodleXmlWritesPlainTextAsItIs",
                   {u"Столица?"_qs, u"."_qs, u"Москва"_qs, u",1"_qs, u"Казань"_qs, u".0"_qs},
                   "out.xml",
                   {},
                   "",
                   "<text>Москва</text>",
                   false,
                   true},
        OutputCase{"AikenWritesTheLinesOfAQuestionAsOne",
                   {u"Первая"_qs, u"вторая"_qs, u"."_qs, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs},
                   "out.txt",
                   {u"--to"_qs, u"aiken"_qs},
                   "Question 1 (Первая вторая): its lines are written as one, the one line of an "
                   "Aiken question\n",
                   "Первая вторая\nA) a\nB) b\nANSWER: A\n\n",
                   true,
                   false},
        OutputCase{"AikenWritesAOneLineQuestionAsItIs",
                   {u"Одна строка"_qs, u"."_qs, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs},
                   "out.txt",
                   {u"--to"_qs, u"aiken"_qs},
                   "",
                   "Одна строка\nA) a\nB) b\nANSWER: A\n\n",
                   true,
                   true},
        OutputCase{"GiftWritesAnEmptyTextWithoutAFormat",
                   {u"."_qs, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs},
                   "out.gift",
                   {},
                   "",
                   "// Q1\n::Q1::{\n\t=a\n\t~b\n}\n\n",
                   true,
                   true},
        OutputCase{"GiftWritesATextWithItsFormat",
                   {u"[x]"_qs, u"."_qs, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs},
                   "out.gift",
                   {},
                   "",
                   "// Q1\n::Q1::[plain][x]{\n\t=a\n\t~b\n}\n\n",
                   true,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// A package is made only where readZip takes it back: no file beyond the
// readers' bound.
TEST(Package, IsNotMadeBeyondWhatIsReadBack) {
    QString error;
    EXPECT_TRUE(formats::writeZip({{u"a.xml"_qs, QByteArray("a")}}, &error)) << error.toStdString();
    // One byte over the bound, the smallest document that has to be refused.
    const QByteArray large(formats::maxDocumentBytes + 1, 'x');
    EXPECT_FALSE(formats::writeZip({{u"a.xml"_qs, large}}, &error));
    EXPECT_TRUE(error.contains(u"that tstconv reads back"_qs)) << error.toStdString();
}

// A picture every question names (the window keeps one for the rest of a
// run) is one file of the package, and one file again when it comes back.
TEST(Package, HoldsAPictureManyQuestionsNameOnce) {
    QTemporaryDir folder;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString bmp = folder.filePath(u"map.bmp"_qs);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    QStringList lines;
    for (int i = 1; i <= 3; ++i) {
        // The line "./" ends the text in place of "." and says that the next line is a picture's
        // path. All three questions name the same path.
        lines << QStringLiteral("Q%1").arg(i) << u"./"_qs << bmp << u"a"_qs << u",1"_qs << u"b"_qs
              << u".0"_qs;
    }
    const QString in = folder.filePath(u"in.tst"_qs);
    writeFile(in, tstBytes(lines));
    const QString zip = folder.filePath(u"out.zip"_qs);
    ASSERT_EQ(runTool({in, zip}).code, 0);
    const formats::ZipContents package = formats::readZip(readFile(zip));
    ASSERT_TRUE(package.error.isEmpty());
    QStringList pictures;
    for (const auto& [path, bytes] : package.files) {
        if (path.startsWith(u"pictures/"_qs)) {
            pictures << path;
        }
    }
    // The one file bears the number of the first question that names the picture; there is no
    // Q2.png or Q3.png beside it.
    EXPECT_EQ(pictures, QStringList{u"pictures/Q1.png"_qs});
    // The last question has no picture file of its own, so its item must point to the one made for
    // question 1.
    EXPECT_TRUE(package.files.at(u"Q3.xml"_qs).contains("src=\"pictures/Q1.png\""));

    const QString back = folder.filePath(u"back.tst"_qs);
    ASSERT_EQ(runTool({zip, back}).code, 0);
    // The way back puts pictures into a folder named after the question file, back.files for
    // back.tst. Three questions share the picture, yet one bitmap is expected there.
    EXPECT_EQ(QDir(folder.filePath(u"back.files"_qs)).entryList(QDir::Files),
              QStringList{u"Q1.bmp"_qs});
}

// A file of many questions is packed a batch at a time as it is read: every
// question comes in its order, and a picture that questions of different
// batches name is one file.
TEST(Package, HoldsEveryQuestionOfManyBatchesInItsOrder) {
    QTemporaryDir folder;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString shared = folder.filePath(u"map.bmp"_qs);
    ASSERT_TRUE(image.save(shared, "BMP"));
    // The second picture differs in its colour as well as its path, so it has to become a second
    // file of the package.
    image.fill(Qt::red);
    const QString last = folder.filePath(u"last.bmp"_qs);
    ASSERT_TRUE(image.save(last, "BMP"));
    constexpr int count = 9000;
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << QStringLiteral("Вопрос %1").arg(i);
        // The shared picture goes to questions 1, 4101 and 8201, far enough apart to fall into
        // different batches, and the last question gets the other one. 9000 % 4100 is 800, so the
        // two conditions do not meet in one question.
        if (i % 4100 == 1 || i == count) {
            lines << u"./"_qs << (i == count ? last : shared);
        } else {
            lines << u"."_qs;
        }
        lines << u"a"_qs << u",1"_qs << u"b"_qs << u".0"_qs;
    }
    const QString in = folder.filePath(u"in.tst"_qs);
    writeFile(in, tstBytes(lines));
    const QString zip = folder.filePath(u"out.zip"_qs);
    ASSERT_EQ(runTool({in, zip}).code, 0);
    const QByteArray package = readFile(zip);
    const formats::ZipContents contents = formats::readZip(package);
    ASSERT_TRUE(contents.error.isEmpty()) << contents.error.toStdString();
    QStringList pictures;
    for (const auto& [path, bytes] : contents.files) {
        if (path.startsWith(u"pictures/"_qs)) {
            pictures << path;
        }
    }
    // Each file is named after the first question that names its picture, so 8201 adds no file.
    EXPECT_EQ(pictures, (QStringList{u"pictures/Q1.png"_qs, u"pictures/Q9000.png"_qs}));
    EXPECT_TRUE(contents.files.at(u"Q8201.xml"_qs).contains("src=\"pictures/Q1.png\""));
    // The same bytes are read again as questions, because the list of files alone does not show
    // the order in which they come back.
    const formats::Reading back = formats::readQti(package);
    ASSERT_EQ(back.items.size(), size_t{count});
    for (int i = 0; i < count; ++i) {
        // An assertion that stops at the first wrong question: one shifted question would
        // otherwise bring thousands of failures.
        ASSERT_EQ(back.items[i].text, QStringLiteral("Вопрос %1").arg(i + 1)) << i;
    }
}

// A file of many questions is read and made on all cores in runs: the
// output holds every question taken in the file's order, each picture goes
// with its own question, and the report names the questions in order.
struct ManyFormat {
    const char* name;
    const char* extension;
    // Reads the tool's output back inside the test, so that order and pictures are checked on
    // questions and not on the format's text.
    formats::Reading (*read)(const QByteArray&);
    // Where false, a question with a picture is still taken, but it comes back without the picture
    // and is named in the report.
    bool holdsPictures;
};

void PrintTo(const ManyFormat& format, std::ostream* out) { *out << format.name; }

class ConvertedMany : public testing::TestWithParam<ManyFormat> {};

TEST_P(ConvertedMany, ComeInTheirOrderWithTheirPicturesAndReport) {
    const ManyFormat& format = GetParam();
    QTemporaryDir folder;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = folder.filePath(u"map.bmp"_qs);
    ASSERT_TRUE(image.save(picture, "BMP"));
    constexpr int count = 3000;  // many pieces and runs
    QStringList lines;
    QStringList taken;
    for (int i = 1; i <= count; ++i) {
        // Of 3000 questions 30 are refused, 97 to 2910, which leaves 2970 in taken. No refused
        // question has a picture, since the first number divisible by both 97 and 50 is 4850.
        const bool refused = i % 97 == 0;  // every score 0
        const QString text = QStringLiteral("Вопрос %1 о том, что бывает в длинных файлах").arg(i);
        lines << text;
        if (i % 50 == 0) {
            lines << u"./"_qs << picture;
        } else {
            lines << u"."_qs;
        }
        lines << u"да"_qs << (refused ? u",0"_qs : u",2"_qs) << u"нет"_qs << u".0"_qs;
        if (!refused) {
            taken << text;
        }
    }
    const QString in = folder.filePath(u"in.tst"_qs);
    writeFile(in, tstBytes(lines));
    const QString out = folder.filePath(QStringLiteral("out.") + QLatin1String(format.extension));
    // With --skip the refused questions are left out and the rest is still written, with exit code
    // 0.
    const converttest::Outcome outcome = runTool({u"--skip"_qs, in, out});
    ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString();
    const formats::Reading back = format.read(readFile(out));
    ASSERT_EQ(back.items.size(), size_t(taken.size()));
    for (qsizetype k = 0; k < taken.size(); ++k) {
        const formats::Item& item = back.items[static_cast<size_t>(k)];
        ASSERT_EQ(item.text, taken.at(k)) << k;
        // The question's own number decides, not its place k, as the refused ones shift the
        // places: k = 95 is question 96, but k = 96 is question 98. The number is the second word
        // of the text, so "Вопрос 150 о том" gives 150, and 150 % 50 is 0.
        const bool pictured =
            item.text.startsWith(u"Вопрос "_qs) && item.text.section(u' ', 1, 1).toInt() % 50 == 0;
        ASSERT_EQ(item.pictures.size(), format.holdsPictures && pictured ? 1u : 0u) << k;
    }
    // Question numbers the report must name, true for a refused question and false for one taken
    // with a loss. That makes 30 entries for a format with pictures and 90 for one without, 60 of
    // them for pictures left out.
    std::map<int, bool> expected;
    for (int i = 1; i <= count; ++i) {
        if (i % 97 == 0) {
            expected[i] = true;
        } else if (i % 50 == 0 && !format.holdsPictures) {
            expected[i] = false;  // its picture is left out
        }
    }
    // Both streams are searched together, and the maps must be equal, so a question named without
    // cause fails the test as well as one passed over.
    EXPECT_EQ(converttest::reportedQuestions(outcome.out + outcome.err), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertedMany,
    testing::Values(ManyFormat{"Gift", "gift", formats::readGift, false},
                    ManyFormat{"MoodleXml", "xml", formats::readMoodleXml, true}),
    [](const testing::TestParamInfo<ManyFormat>& info) { return info.param.name; });

// OUT that is the picture a question names is refused, and the picture stays.
TEST(Output, IsNeverAPictureOfTheInput) {
    QTemporaryDir folder;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString bmp = folder.filePath(u"map.bmp"_qs);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    // Read before the run, to be compared with what lies there afterwards.
    const QByteArray picture = readFile(bmp);
    const QString in = folder.filePath(u"in.tst"_qs);
    writeFile(in, tstBytes({u"Q"_qs, u"./"_qs, bmp, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs}));
    // The extension bmp does not stand for the wanted format, so --to names it. The run then has
    // to fail because of the picture and not because of an unknown format.
    const converttest::Outcome outcome = runTool({u"--to"_qs, u"moodlexml"_qs, in, bmp});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains(u"The file is the picture of a question"_qs))
        << outcome.err.toStdString();
    EXPECT_EQ(readFile(bmp), picture);
    // No file of the picture's name with a tilde added may be left beside it after the refusal.
    EXPECT_FALSE(QFile::exists(bmp + u'~'));
}

}  // namespace
