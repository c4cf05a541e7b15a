// Into a question file: what check would say of the written file is in the
// report, question by question; a text longer than the window holds is not
// taken; a package's item is read once and its picture written once; a
// relative picture path of a question file is its own folder's.
#include "convert_test_support.h"

#include "tstconv/formats/qti.h"
#include "tstconv/formats/zippackage.h"

#include <QBuffer>
#include <QImage>

#include <utility>

namespace {

using converttest::readFile;
using converttest::runTool;
using converttest::writeFile;

// An input's bytes, or the function that makes them when the case runs: a
// package is made on threads, which want the application the cases run under.
class InputBytes {
public:
    InputBytes(const char* bytes) : bytes_(bytes) {}
    InputBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    InputBytes(QByteArray (*make)()) : make_(make) {}
    QByteArray get() const { return make_ != nullptr ? make_() : bytes_; }

private:
    QByteArray bytes_;
    QByteArray (*make_)() = nullptr;
};

struct ImportCase {
    const char* name;
    const char* input;  // its file name tells the format
    InputBytes bytes;
    int code;
    const char* report;  // "{out}" stands for the written file's path
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// A QTI package of one item whose second option has no text.
QByteArray packageWithAnEmptyOption() {
    formats::Item item;
    item.number = 1;
    item.text = QStringLiteral("Q");
    item.points = true;
    item.options = {{QStringLiteral("a"), 1}, {QString(), 0}};
    QString error;
    return formats::writeQti({item}, &error).value_or(QByteArray());
}

QByteArray giftWithText(qsizetype length) {
    return "::Long:: " + QByteArray(length, 'w') + " {=a ~b}\n";
}

// A GIFT file of many questions, large enough to be read in pieces and written
// in runs, each question after a long comment; the question odd, if any, has no
// option with a positive score.
QByteArray manyGiftQuestions(int count, int odd) {
    QByteArray gift;
    for (int k = 1; k <= count; ++k) {
        gift += "// " + QByteArray(200, 'c') + "\n::Q" + QByteArray::number(k) +
                (k == odd ? ":: Zero {~a ~b}\n\n" : ":: Text {=a ~b}\n\n");
    }
    return gift;
}

class ImportRules : public ::testing::TestWithParam<ImportCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(ImportRules, ReportsWhatCheckWouldSayAndWhatTheWindowCannotHold) {
    const ImportCase& c = GetParam();
    const QString in = folder.filePath(QString::fromLatin1(c.input));
    writeFile(in, c.bytes.get());
    const QString out = folder.filePath(u"q.tst"_qs);
    const converttest::Outcome outcome = runTool({u"--skip"_qs, in, out});
    EXPECT_EQ(outcome.code, c.code) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.toStdString(), QString::fromUtf8(c.report)
                                             .replace(u"{out}"_qs, out)
                                             .replace(u"{in}"_qs, QString::fromLatin1(c.input))
                                             .toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportRules,
    ::testing::Values(
        ImportCase{
            "NoPositiveScore", "a.gift", "::A:: Q {~a ~b}\n", 0,
            "a.gift:1: Question 1 \"A\" (Q): check warns: {out}:1: question 1 has no option with a "
            "positive score\n"},
        ImportCase{"SeveralTopOptions", "b.gift", "::B:: R {=a =b ~c}\n", 0,
                   "b.gift:1: Question 1 \"B\" (R): check warns: {out}:1: options 1, 2 of question "
                   "1 share "
                   "the top score 1\n"},
        ImportCase{"AnEmptyOption", "c.zip", packageWithAnEmptyOption, 0,
                   "Question 1 \"Question 1\" (Q): check warns: {out}:5: option 2 of question 1 "
                   "has no text\n"},
        ImportCase{
            "WarningsOfTheWrittenFileByItsQuestions", "d.gift",
            "::T:: Taken {=a ~b}\n\n::U:: Zero {~a ~b}\n", 0,
            "d.gift:3: Question 2 \"U\" (Zero): check warns: {out}:7: question 2 has no option "
            "with a positive score\n"},
        ImportCase{"ATextLineTheReaderTakesForAMarker", "h.gift",
                   "::A:: . {=a ~b}\n\n::B:: ok {=a ~b}\n", 0,
                   "{in}:1: Question 1 \"A\" (.): not taken: the question file would not read it "
                   "back: the question's text ends here, at a line \".\"; if the \".\" is meant "
                   "as a line of the question, the file cannot hold it (reading then fails at line "
                   "3: a score line (\",\" or \".\" and a whole number) was expected after the "
                   "text of option 1 on line 2, not \"a\")\n"},
        ImportCase{"ManyQuestions", "m.gift", manyGiftQuestions(3000, 0), 0, ""},
        ImportCase{"AWarningAmongManyQuestions", "n.gift", manyGiftQuestions(3000, 2000), 0,
                   "n.gift:5999: Question 2000 \"Q2000\" (Zero): check warns: {out}:11995: "
                   "question 2000 has no option with a positive score\n"},
        ImportCase{"AParagraphTheQuestionFieldHolds", "e.gift", giftWithText(20000), 0, ""},
        ImportCase{"AParagraphLongerThanTheQuestionFieldHolds", "f.gift", giftWithText(20001), 1,
                   "f.gift:1: Question 1 \"Long\" "
                   "(wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww…): not taken: a "
                   "paragraph of its text has 20001 characters; the question field holds 20000 a "
                   "paragraph\n"},
        ImportCase{
            "AnOptionLongerThanItsFieldHolds", "g.gift",
            "::O:: Q {=" + QByteArray(20001, 'o') + " ~b}\n", 1,
            "g.gift:1: Question 1 \"O\" (Q): not taken: an option has 20001 characters; an option "
            "field holds 20000\n"}),
    [](const auto& info) { return std::string(info.param.name); });

QByteArray png() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A manifest that lists one item a thousand times, and two more items that
// show the same picture: each item is one question, the picture one file.
TEST(Package, ItsItemsAreReadOnceAndASharedPictureWrittenOnce) {
    QTemporaryDir folder;
    std::vector<formats::Item> items(3);
    for (int i = 0; i < 3; ++i) {
        items[i].number = i + 1;
        items[i].text = QStringLiteral("Q%1").arg(i + 1);
        items[i].points = true;
        items[i].options = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}};
    }
    QString error;
    const formats::ZipContents made = formats::readZip(formats::writeQti(items, &error).value());
    std::vector<std::pair<QString, QByteArray>> files;
    QByteArray resources;
    for (int i = 1; i <= 1000; ++i) {
        resources += "<resource identifier=\"R" + QByteArray::number(i) +
                     "\" type=\"imsqti_item_xmlv2p1\" href=\"Q1.xml\"/>";
    }
    resources +=
        "<resource identifier=\"B\" type=\"imsqti_item_xmlv2p1\" href=\"Q2.xml\"/>"
        "<resource identifier=\"C\" type=\"imsqti_item_xmlv2p1\" href=\"Q3.xml\"/>";
    files.emplace_back(u"imsmanifest.xml"_qs,
                       "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
                       "identifier=\"m\"><organizations/><resources>" +
                           resources + "</resources></manifest>");
    for (const QString& name : {u"Q1.xml"_qs, u"Q2.xml"_qs, u"Q3.xml"_qs}) {
        QByteArray item = made.files.at(name);
        // Every item shows the one picture of the package.
        item.replace("</itemBody>", "<p><img src=\"p.png\" alt=\"p\"/></p></itemBody>");
        files.emplace_back(name, item);
    }
    files.emplace_back(u"p.png"_qs, png());
    const QString in = folder.filePath(u"bank.zip"_qs);
    writeFile(in, formats::writeZip(files, &error).value());

    const QString out = folder.filePath(u"q.tst"_qs);
    const converttest::Outcome outcome = runTool({in, out});
    ASSERT_EQ(outcome.code, 0) << outcome.err.toStdString() << outcome.out.toStdString();
    EXPECT_EQ(QDir(folder.filePath(u"q.files"_qs)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"p.bmp"_qs});
    const QString picture = QDir(folder.filePath(u"q.files"_qs)).filePath(u"p.bmp"_qs);
    QStringList lines;
    for (int i = 1; i <= 3; ++i) {
        lines << QStringLiteral("Q%1").arg(i) << u"./"_qs << picture << u"a"_qs << u",1"_qs
              << u"b"_qs << u".0"_qs;
    }
    EXPECT_EQ(readFile(out).toStdString(), converttest::tstBytes(lines).toStdString());
}

// A question file names its picture by a path relative to its own folder, as
// check reads it, wherever the conversion runs.
TEST(RelativePicture, IsTakenFromTheQuestionFilesFolder) {
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(u"sub"_qs);
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder.filePath(u"sub/pic.bmp"_qs), "BMP"));
    const QString in = folder.filePath(u"sub/in.tst"_qs);
    writeFile(in, converttest::tstBytes(
                      {u"Q"_qs, u"./"_qs, u"pic.bmp"_qs, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs}));
    ASSERT_NE(QDir::currentPath(), folder.filePath(u"sub"_qs));
    const QString out = folder.filePath(u"out.xml"_qs);
    const converttest::Outcome outcome = runTool({in, out});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out.toStdString(), "");
    EXPECT_TRUE(readFile(out).contains("<file name=\"pic.png\" path=\"/\" encoding=\"base64\">"));
}

// A picture of a kind the testing program shows comes in as it is, under its
// kind's extension, which that program goes by: a bitmap named .png is x.bmp.
TEST(ShownKind, KeepsItsBytesAndTakesItsExtension) {
    QTemporaryDir folder;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP"));
    const QByteArray xml =
        "<quiz><question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA["
        "<p>Q</p><img src=\"@@PLUGINFILE@@/x.png\">]]></text><file name=\"x.png\" path=\"/\" "
        "encoding=\"base64\">" +
        bmp.toBase64() +
        "</file></questiontext><answer fraction=\"100\"><text>a</text></answer><answer "
        "fraction=\"0\"><text>b</text></answer></question></quiz>";
    const QString in = folder.filePath(u"bank.xml"_qs);
    writeFile(in, xml);
    ASSERT_EQ(runTool({in, folder.filePath(u"q.tst"_qs)}).code, 0);
    EXPECT_EQ(QDir(folder.filePath(u"q.files"_qs)).entryList(QDir::Files),
              QStringList{u"x.bmp"_qs});
    EXPECT_EQ(readFile(folder.filePath(u"q.files/x.bmp"_qs)), bmp);
}

}  // namespace
