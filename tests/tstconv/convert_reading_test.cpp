// What tstconv convert reads of each format, as Moodle's importers and a QTI
// engine read it: every case a small file, the exact report and the exact
// bytes of the question file. Nothing is dropped or changed without a line
// of the report; GIFT, Aiken and Moodle XML lines name the input's line.
#include "convert_test_support.h"

#include "tstconv/formats/zippackage.h"

#include <QBuffer>
#include <QImage>

namespace {

using converttest::Outcome;
using converttest::runTool;
using converttest::tstBytes;

// One row: an input file, the options to run with, and the three things to compare, which are the
// report, the question file and the exit code. The members from code on have defaults, so a row
// for an input that is taken can end with its report.
struct ReadingCase {
    const char* name;
    const char* inputName;
    QByteArray input;
    QStringList options;  // "{folder}" stands for the input's folder
    // An empty list means that the tool must not leave an output file at all, not that it writes
    // an empty one.
    QStringList lines;    // of the question file, "{files}" its pictures' folder; none: not written
    // The whole of standard output, with the line breaks; a single extra or absent line fails the
    // row.
    QString report;
    int code = 0;
    // The input's path stands in it as IN, since the temporary folder has another name in each
    // run.
    QString error{};         // a part of what goes to standard error
    QStringList pictures{};  // PNG files to put beside the input, by relative path
};

// A PNG of one pixel, in base64.
const QByteArray onePixel =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";

// A small red picture encoded in memory, for the rows that need a real PNG beside their input. The
// tool has to decode it to write the bitmap that those rows expect.
QByteArray pngBytes() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save needs a device open for writing; the buffer then fills bytes directly.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Reading : public ::testing::TestWithParam<ReadingCase> {
protected:
    // A folder for each row, as all rows write to the same name, out.tst, and some check that no
    // such file exists.
    QTemporaryDir folder;
};

// Puts the input and its pictures into the folder, runs the tool, and compares the exit code, the
// report and the error text. Then it either makes sure that nothing was written or compares the
// question file byte for byte and looks for its pictures on disk.
TEST_P(Reading, TakesWhatMoodleTakesAndReportsEveryChange) {
    const ReadingCase& c = GetParam();
    const QString in = folder.filePath(QString::fromLatin1(c.inputName));
    const QString out = folder.filePath(QStringLiteral("out.tst"));
    converttest::writeFile(in, c.input);
    for (const QString& picture : c.pictures) {
        // A picture's path may have a folder in it, such as pics/p.png, so the folder pics is made
        // before the file is written into it.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(picture)).path()));
        converttest::writeFile(folder.filePath(picture), pngBytes());
    }
    // The row is const and replaceInStrings changes the list in place, so it works on a copy.
    QStringList options = c.options;
    options.replaceInStrings(QStringLiteral("{folder}"), folder.path());
    // The options come first and the two paths last, as --pictures and --from each take the word
    // after them.
    const Outcome outcome = runTool(options + QStringList{in, out});
    EXPECT_EQ(outcome.code, c.code) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.toStdString(), c.report.toStdString());
    EXPECT_TRUE(QString(outcome.err).replace(in, QStringLiteral("IN")).contains(c.error))
        << outcome.err.toStdString();
    // Rows in which the single question is refused, or the input cannot be read, end here. An
    // output file left behind would fail them even with the right report.
    if (c.lines.isEmpty()) {
        EXPECT_FALSE(QFile::exists(out)) << "nothing is written";
        return;
    }
    QStringList lines = c.lines;
    // The tool names the folder of pictures after the output, so out.tst has out.files beside it,
    // and the question file holds the full path.
    lines.replaceInStrings(QStringLiteral("{files}"), folder.filePath(QStringLiteral("out.files")));
    // Compared as strings and not as byte arrays, so that a failure shows the text of both files.
    EXPECT_EQ(converttest::readFile(out).toStdString(), tstBytes(lines).toStdString());
    // A line that begins with the temporary folder's path is a picture's path. The comparison
    // above proves just that the path was written; this proves that a file lies there.
    for (const QString& line : lines) {
        if (line.startsWith(folder.path())) {
            EXPECT_TRUE(QFileInfo(line).isFile()) << line.toStdString();
        }
    }
}

// A QTI package of one item in the manifest's resource of the type.
QByteArray qtiPackage(const QByteArray& item,
                      const QByteArray& type = QByteArrayLiteral("imsqti_item_xmlv2p1")) {
    // The type is set into the manifest as given, which lets a row declare a QTI 2.2 resource
    // around an item that is itself 2.1. The name i.xml stands in the manifest twice and must be
    // the name under which the item is packed below, or the resource would point to nothing.
    const QByteArray manifest =
        "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" identifier=\"m\">"
        "<organizations/><resources><resource identifier=\"r\" type=\"" +
        type + "\" href=\"i.xml\"><file href=\"i.xml\"/></resource></resources></manifest>";
    QString error;
    // When no package can be made, the input becomes an empty byte array and the error text is
    // dropped, so the trouble shows in the row's comparisons and not here.
    return formats::writeZip(
               {{QStringLiteral("imsmanifest.xml"), manifest}, {QStringLiteral("i.xml"), item}},
               &error)
        .value_or(QByteArray());
}

// An item of two choices, its body and its mapping given.
QByteArray qtiItem(const QByteArray& body, const QByteArray& mapping,
                   const QByteArray& ns = QByteArrayLiteral("imsqti_v2p1")) {
    // The response is declared as R, and the interaction in the body has to use the same
    // identifier to be scored. No correct answer is declared: the map_response template takes the
    // score from the mapping. The title Т is what the report puts in quotes after the question's
    // number. The namespace alone makes the item 2.1 or 2.2, as the rest stays the same for both.
    return "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/" + ns +
           "\" identifier=\"i\" title=\"Т\" adaptive=\"false\" timeDependent=\"false\">"
           "<responseDeclaration identifier=\"R\" cardinality=\"single\" baseType=\"identifier\">" +
           mapping + "</responseDeclaration><itemBody>" + body +
           "</itemBody><responseProcessing template=\"http://www.imsglobal.org/question/qti_v2p1/"
           "rptemplates/map_response\"/></assessmentItem>";
}

// Its identifiers tie three strings together: R is the response declared in qtiItem, and a is the
// key of the mapping below. The prompt lies inside the interaction, so text in the body before it
// becomes an earlier line of the question.
const QByteArray twoChoices =
    "<choiceInteraction responseIdentifier=\"R\" maxChoices=\"1\"><prompt>Где?</prompt>"
    "<simpleChoice identifier=\"a\">здесь</simpleChoice>"
    "<simpleChoice identifier=\"b\">там</simpleChoice></choiceInteraction>";
// Choice a is worth 1. Choice b has no entry and gets the default value 0, so the question file
// has ",1" after здесь and ".0" after там.
const QByteArray mapping =
    "<mapping defaultValue=\"0\"><mapEntry mapKey=\"a\" mappedValue=\"1\"/></mapping>";

// Wraps the choices in depth open and closed div elements. The row that uses it asks for 300000 of
// them, about 3.3 million bytes of tags at 11 bytes a pair. A reader that calls itself once for
// each level could run out of stack there, while the expected result is the same two lines of text
// as for a shallow item.
QByteArray deeplyNested(int depth) {
    return "<p>Глубоко</p>" + QByteArray("<div>").repeated(depth) + twoChoices +
           QByteArray("</div>").repeated(depth);
}

QByteArray moodleQuestion(const QByteArray& inner) {
    return "<quiz>\n<question type=\"multichoice\"><name><text>М</text></name>" + inner +
           "</question>\n</quiz>\n";
}

// The pair that yesNo expects: a fraction of 100 becomes the score 1 and a fraction of 0 the score
// 0. A change to the texts or the fractions has to be made in both.
const QByteArray plainAnswers =
    "<answer fraction=\"100\"><text>да</text></answer>"
    "<answer fraction=\"0\"><text>нет</text></answer>";

// What follows the text of a question written as {=a ~b}. The first item, ".", ends a text without
// a picture; rows with a picture drop it with mid(1) and put "./" and the path in its place.
const QStringList taken{QStringLiteral("."), QStringLiteral("a"), QStringLiteral(",1"),
                        QStringLiteral("b"), QStringLiteral(".0")};
// The expected lines of a question with one line of text. Most callers leave out rest and get the
// options a and b without a picture.
QStringList question(const QString& text, const QStringList& rest = taken) {
    return QStringList{text} + rest;
}
// The expected lines for plainAnswers, with or without a picture.
QStringList yesNo(const QString& text, const QString& picture = QString()) {
    // An empty path means no picture, and the text is closed by "." alone. With a path the marker
    // is two lines, "./" and the path, and the options follow in the same way.
    const QStringList marker = picture.isEmpty() ? QStringList{QStringLiteral(".")}
                                                 : QStringList{QStringLiteral("./"), picture};
    return QStringList{text} + marker +
           QStringList{QStringLiteral("да"), QStringLiteral(",1"), QStringLiteral("нет"),
                       QStringLiteral(".0")};
}

// The bounds of a QTI mapping are applied to a single choice as well: with lowerBound 0 and
// upperBound 1, the entry 2 of choice a is brought down to 1, and the default -3 of choice b is
// raised to 0. In the --skip rows one question is refused and another taken, so the exit code
// stays 0; without --skip a refused question gives code 1 and no output. A picture that is lost
// beside some text is just reported, but an option that is nothing but a picture has its question
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, Reading,
    ::testing::Values(
        ReadingCase{"GiftEmptyAnswerIsLeftOutAsMoodleDoes",
                    "in.gift",
                    "Q {~=right ~wrong}",
                    {},
                    {QStringLiteral("Q"), QStringLiteral("."), QStringLiteral("right"),
                     QStringLiteral(",1"), QStringLiteral("wrong"), QStringLiteral(".0")},
                    QStringLiteral("in.gift:1: Question 1 (Q): 1 empty option(s) left out, as "
                                   "Moodle leaves them out\n")},
        ReadingCase{
            "GiftQuestionsWithoutABlankLineBetween",
            "in.gift",
            "// two\nQ1 {=a ~b}\nQ2 {=c ~d}\n\nQ3 {=a ~b}\n",
            {QStringLiteral("--skip")},
            question(QStringLiteral("Q3")),
            QStringLiteral("in.gift:2: Question 1 (Q1): not taken: it holds the answers of two "
                           "questions; a blank line is probably missing before line 3\n")},
        ReadingCase{"AikenOptionWithoutABlank",
                    "in.txt",
                    "Кто прав?\nA)Incorrect\nB)Верно\nANSWER: B\n",
                    {QStringLiteral("--from"), QStringLiteral("aiken")},
                    {QStringLiteral("Кто прав?"), QStringLiteral("."), QStringLiteral("Incorrect"),
                     QStringLiteral(",0"), QStringLiteral("Верно"), QStringLiteral(".1")},
                    QString()},
        ReadingCase{"AikenQuestionLineThatReadsAsAnOption",
                    "in.txt",
                    "\nA. Lincoln was born in?\nA) 1809\nB) 1810\nANSWER: A\n",
                    {QStringLiteral("--from"), QStringLiteral("aiken")},
                    {},
                    QStringLiteral("in.txt:2: Question 1 (): not taken: its first line reads as an "
                                   "option (A. Lincoln was born in?); a question begins with its "
                                   "text\n"),
                    1,
                    QStringLiteral("not taken")},
        ReadingCase{
            "AikenAnswerLineInLowerCase",
            "in.txt",
            "Q1?\nA) a\nB) b\nanswer: A\nQ2?\nA) a\nB) b\nANSWER: A\n",
            {QStringLiteral("--from"), QStringLiteral("aiken"), QStringLiteral("--skip")},
            question(QStringLiteral("Q2?")),
            QStringLiteral("in.txt:1: Question 1 (Q1?): not taken: its answer line \"answer: "
                           "A\" is not written ANSWER:, the only way Moodle reads it\n")},
        ReadingCase{
            "MoodleXmlSoundIsNoPicture",
            "in.xml",
            moodleQuestion(
                "<questiontext format=\"html\"><text><![CDATA[<p>Послушайте <a "
                "href=\"@@PLUGINFILE@@/s.mp3\">запись</a></p>]]></text><file name=\"s.mp3\" "
                "path=\"/\" encoding=\"base64\">SUQzBAAAAAAAI1RTU0UAAAAPAAADTGF2ZjU4</file>"
                "</questiontext>" +
                plainAnswers),
            {},
            yesNo(QStringLiteral("Послушайте запись")),
            QStringLiteral("in.xml:2: Question 1 \"М\" (Послушайте запись): the file s.mp3 is "
                           "left out: it is no picture\n")},
        ReadingCase{
            "MoodleXmlPictureWhoseFileIsMissing",
            "in.xml",
            moodleQuestion("<questiontext format=\"html\"><text><![CDATA[Карта <img "
                           "src=\"@@PLUGINFILE@@/map%20a.png\">]]></text></questiontext>" +
                           plainAnswers),
            {},
            yesNo(QStringLiteral("Карта")),
            QStringLiteral("in.xml:2: Question 1 \"М\" (Карта): its picture "
                           "@@PLUGINFILE@@/map%20a.png cannot be found; it goes without\n")},
        ReadingCase{
            "MoodleXmlOptionThatIsOnlyAPicture",
            "in.xml",
            moodleQuestion("<questiontext format=\"html\"><text>Какой?</text></questiontext>"
                           "<answer fraction=\"100\" format=\"html\"><text><![CDATA[<img "
                           "src=\"@@PLUGINFILE@@/a.png\">]]></text><file name=\"a.png\" "
                           "encoding=\"base64\">iVBORw0KGgoA</file></answer>"
                           "<answer fraction=\"0\"><text>нет</text></answer>"),
            {},
            {},
            QStringLiteral("in.xml:2: Question 1 \"М\" (Какой?): not taken: option 1 is only "
                           "a picture, which a question file cannot hold\n"),
            1,
            QStringLiteral("not taken")},
        ReadingCase{
            "MoodleXmlPictureBesideAnOptionsText",
            "in.xml",
            moodleQuestion("<questiontext format=\"html\"><text>Какой?</text></questiontext>"
                           "<answer fraction=\"100\" format=\"html\"><text><![CDATA[да <img "
                           "src=\"data:image/png;base64,iVBORw0KGgoA\">]]></text></answer>"
                           "<answer fraction=\"0\"><text>нет</text></answer>"),
            {},
            yesNo(QStringLiteral("Какой?")),
            QStringLiteral("in.xml:2: Question 1 \"М\" (Какой?): the picture of option 1 is "
                           "left out\n")},
        ReadingCase{"MoodleXmlOldImageElements",
                    "in.xml",
                    moodleQuestion("<questiontext><text>Что это?</text></questiontext>"
                                   "<image>pix/old.png</image><image_base64>" +
                                   onePixel + "</image_base64>" + plainAnswers),
                    {},
                    yesNo(QStringLiteral("Что это?"), QStringLiteral("{files}/old.bmp")),
                    QString()},
        ReadingCase{"GiftHtmlOptionsAreHtmlToo",
                    "in.gift",
                    "[html]<p>Пьеса</p>{=<i>Romeo</i> &amp; Juliet ~[plain]<b>x</b>}",
                    {},
                    {QStringLiteral("Пьеса"), QStringLiteral("."), QStringLiteral("Romeo & Juliet"),
                     QStringLiteral(",1"), QStringLiteral("<b>x</b>"), QStringLiteral(".0")},
                    QString()},
        ReadingCase{"GiftPictureBesideTheInput",
                    "in.gift",
                    "[html]Рисунок <img src=\"pics/p.png\">{=a ~b}",
                    {},
                    question(QStringLiteral("Рисунок"),
                             QStringList{QStringLiteral("./"), QStringLiteral("{files}/p.bmp")} +
                                 taken.mid(1)),
                    QString(),
                    0,
                    QString(),
                    {QStringLiteral("pics/p.png")}},
        ReadingCase{"GiftPluginFileInThePicturesFolder",
                    "in.gift",
                    "[html]Рисунок <img src=\"@@PLUGINFILE@@/q.png\">{=a ~b}",
                    {QStringLiteral("--pictures"), QStringLiteral("{folder}/pics")},
                    question(QStringLiteral("Рисунок"),
                             QStringList{QStringLiteral("./"), QStringLiteral("{files}/q.bmp")} +
                                 taken.mid(1)),
                    QString(),
                    0,
                    QString(),
                    {QStringLiteral("pics/q.png")}},
        ReadingCase{
            "GiftPictureAsData",
            "in.gift",
            "[html]Рисунок <img src=\"data:image/png;base64," + onePixel + "\">{=a ~b}",
            {},
            question(QStringLiteral("Рисунок"),
                     QStringList{QStringLiteral("./"), QStringLiteral("{files}/picture.bmp")} +
                         taken.mid(1)),
            QString()},
        ReadingCase{
            "GiftPictureNotFound",
            "in.gift",
            "[html]Рисунок <img src=\"C:\\\\Мои\\\\p.png\">{=a ~b}",
            {},
            question(QStringLiteral("Рисунок")),
            QStringLiteral("in.gift:1: Question 1 (Рисунок): its picture C:\\Мои\\p.png cannot "
                           "be found; it goes without\n")},
        ReadingCase{"TabsAreKept",
                    "in.gift",
                    "Столбцы:\tа\tб{=a\tb ~b}",
                    {},
                    {QStringLiteral("Столбцы:\tа\tб"), QStringLiteral("."), QStringLiteral("a\tb"),
                     QStringLiteral(",1"), QStringLiteral("b"), QStringLiteral(".0")},
                    QString()},
        ReadingCase{
            "ControlCharactersAreNamedAndShownEscaped",
            "in.gift",
            "Звонок \x1B]0;x\x07{=a ~b}",
            {},
            {},
            QStringLiteral("in.gift:1: Question 1 (Звонок \\x1B]0;x\\x07): not taken: it holds "
                           "the control character U+001B, U+0007, which no field of the "
                           "window takes\n"),
            1,
            QStringLiteral("not taken")},
        ReadingCase{"QtiChoiceInsideGridRows",
                    "in.zip",
                    qtiPackage(qtiItem("<div class=\"grid-row\"><div class=\"col-12\"><p>Найдите"
                                       "</p></div></div><div class=\"grid-row\"><div "
                                       "class=\"col-12\">" +
                                           twoChoices + "</div></div>",
                                       mapping)),
                    {},
                    {QStringLiteral("Найдите"), QStringLiteral("Где?"), QStringLiteral("."),
                     QStringLiteral("здесь"), QStringLiteral(",1"), QStringLiteral("там"),
                     QStringLiteral(".0")},
                    QString()},
        ReadingCase{"QtiTwoPointTwoIsNamed",
                    "in.zip",
                    qtiPackage(qtiItem(twoChoices, mapping, "imsqti_v2p2")),
                    {},
                    {},
                    QStringLiteral("Question 1 \"Т\" (Где?): not taken: a QTI 2.2 item; only QTI "
                                   "2.1 items are read\n"),
                    1,
                    QStringLiteral("not taken")},
        ReadingCase{"QtiTwoPointTwoResourceIsNamed",
                    "in.zip",
                    qtiPackage(qtiItem(twoChoices, mapping), "imsqti_item_xmlv2p2"),
                    {},
                    {},
                    QStringLiteral("Question 1 (): not taken: a QTI 2.2 item; only QTI 2.1 items "
                                   "are read\n"),
                    1,
                    QStringLiteral("not taken")},
        ReadingCase{"QtiMappingBounds",
                    "in.zip",
                    qtiPackage(qtiItem(twoChoices,
                                       "<mapping defaultValue=\"-3\" lowerBound=\"0\" "
                                       "upperBound=\"1\"><mapEntry mapKey=\"a\" mappedValue=\"2\"/>"
                                       "</mapping>")),
                    {},
                    {QStringLiteral("Где?"), QStringLiteral("."), QStringLiteral("здесь"),
                     QStringLiteral(",1"), QStringLiteral("там"), QStringLiteral(".0")},
                    QString()},
        ReadingCase{
            "MoodleXmlPictureDataThatIsNoBase64",
            "in.xml",
            moodleQuestion("<questiontext format=\"html\"><text>Рисунок</text>"
                           "<file name=\"a.png\" encoding=\"base64\">@@@</file>"
                           "<file name=\"b.png\" encoding=\"base64\"></file>"
                           "</questiontext>" +
                           plainAnswers),
            {},
            yesNo(QStringLiteral("Рисунок")),
            QStringLiteral("in.xml:2: Question 1 \"М\" (Рисунок): the file a.png is left out: "
                           "its data is no base64; the file b.png is left out: its data is "
                           "no base64\n")},
        ReadingCase{"MoodleXmlTypeDeclarationInsideTheQuiz",
                    "in.xml",
                    "<quiz>\n<!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\">]>\n"
                    "<question type=\"multichoice\"><questiontext><text>&a;</text>"
                    "</questiontext></question></quiz>",
                    {},
                    {},
                    QString(),
                    1,
                    QStringLiteral("IN cannot be read: line 2: a document type declaration is not "
                                   "accepted")},
        ReadingCase{"QtiTypeDeclarationInsideTheItem",
                    "in.zip",
                    qtiPackage(qtiItem("<!DOCTYPE q [<!ENTITY a \"aaaa\">]><p>&a;</p>" + twoChoices,
                                       mapping)),
                    {},
                    {},
                    QStringLiteral("Question 1 (): not taken: i.xml, line 1: a document type "
                                   "declaration is not accepted\n"),
                    1,
                    QStringLiteral("not taken")},
        ReadingCase{"QtiNestingOfAnyDepth",
                    "in.zip",
                    qtiPackage(qtiItem(deeplyNested(300000), mapping)),
                    {},
                    {QStringLiteral("Глубоко"), QStringLiteral("Где?"), QStringLiteral("."),
                     QStringLiteral("здесь"), QStringLiteral(",1"), QStringLiteral("там"),
                     QStringLiteral(".0")},
                    QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// A question file's control characters reach the terminal escaped, never as
// themselves: an escape could clear the terminal or set its title.
TEST(CheckList, ShowsControlCharactersEscaped) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("q.tst"));
    // The control characters stand in the question's text and in an option, so both places of the
    // listing are covered. The lines end in CR and LF, as the file is written by hand here and not
    // by tstBytes.
    converttest::writeFile(path, "Q\x1B[2J\x07\r\n.\r\na\x1B]0;t\r\n,1\r\nb\r\n.0\r\n");
    QString out;
    QTextStream stream(&out);
    QTextStream err(&out);
    // The list has the form of a command line, with the program's name first. The tool runs inside
    // the test and writes to the streams it is given, so no terminal is involved.
    tstconv::run(
        {QStringLiteral("tstconv"), QStringLiteral("check"), QStringLiteral("--list"), path},
        stream, err);
    // QTextStream holds text back in its own buffer; without the flush, out could still lack the
    // listing when it is searched.
    stream.flush();
    // Each control character is shown as \x and two hexadecimal digits, while the printable
    // characters after it, such as [2J, stay as they are.
    EXPECT_TRUE(out.contains(QStringLiteral("    Q\\x1B[2J\\x07\n"))) << out.toStdString();
    // The option's number comes before its text and its score after it in square brackets; the
    // escape between them must not disturb either.
    EXPECT_TRUE(out.contains(QStringLiteral("1) a\\x1B]0;t  [1]"))) << out.toStdString();
    // The two checks above find the escaped forms but would pass if the raw character were printed
    // somewhere as well. This one rules that out for the whole of the text collected.
    EXPECT_FALSE(out.contains(QChar(0x1B))) << out.toStdString();
}

}  // namespace
