// Aiken, Moodle XML and the QTI package at the level of their readers and
// writers; hostile documents and packages among them.
#include "qti_structure.h"
#include "tstconv/formats/aiken.h"
#include "tstconv/formats/moodlexml.h"
#include "tstconv/formats/qti.h"
#include "tstconv/formats/text.h"
#include "tstconv/formats/zippackage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

using formats::Item;
using formats::ItemOption;

// Number is fixed at 1, so a test that writes several items must set the number of each later one
// itself. Name, default grade and pictures keep what Item starts with. The options are taken by
// value and moved in, so a braced list can be passed straight from a test.
Item choiceItem(const QString& text, std::vector<ItemOption> options, bool points = false) {
    Item item;
    item.number = 1;
    item.text = text;
    item.options = std::move(options);
    item.points = points;
    return item;
}

TEST(AikenReading, TakesQuestionsOptionsAndAnswers) {
    // The input mixes CRLF and LF line ends, and ")" and "." after the option letters. The second
    // question has no ANSWER and no blank line after it, so the reader has to see that the line
    // after "B) нет" begins a new question.
    const formats::Reading reading =
        formats::readAiken(QByteArray("Какая планета ближе всего к Солнцу?\r\nA) Венера\r\nB) "
                                      "Меркурий\r\nC. Марс\r\nANSWER: B\r\n\r\n"
                                      "Вопрос без ответа\nA) да\nB) нет\n"
                                      "Два плюс два?\nA. 3\nB. 4\nANSWER: E\n"));
    // A fault of one question goes into that item's refusal, not into the reading's error. The two
    // bad questions therefore still count among the three items, and the good one is still usable.
    ASSERT_TRUE(reading.error.isEmpty());
    ASSERT_EQ(reading.items.size(), 3u);
    const Item& first = reading.items[0];
    EXPECT_TRUE(first.refusal.isEmpty());
    EXPECT_EQ(first.text, QStringLiteral("Какая планета ближе всего к Солнцу?"));
    // "ANSWER: B" gives the second option the value 1 and the others 0.
    EXPECT_EQ(first.options, (std::vector<ItemOption>{{QStringLiteral("Венера"), 0},
                                                      {QStringLiteral("Меркурий"), 1},
                                                      {QStringLiteral("Марс"), 0}}));
    EXPECT_FALSE(reading.items[1].refusal.isEmpty()) << "options without ANSWER";
    // The letter E is the fifth option, but this question stops at B.
    EXPECT_FALSE(reading.items[2].refusal.isEmpty()) << "an ANSWER that names no option";
}

TEST(AikenWriting, WritesWhatReadsBack) {
    // The line break in the text is deliberate: a question may run over several lines before its
    // first option.
    const Item item = choiceItem(QStringLiteral("Столица?\nВыберите одно."),
                                 {{QStringLiteral("Москва"), 1}, {QStringLiteral("Тверь"), 0}});
    ASSERT_TRUE(formats::aikenRefusal(item).isEmpty());
    const QByteArray written = formats::writeAiken({item});
    // The exact bytes are held here: LF line ends, letters given by position, and a blank line to
    // close the item. The option with the value 1 is the first, hence "ANSWER: A".
    EXPECT_EQ(written.toStdString(),
              "Столица?\nВыберите одно.\nA) Москва\nB) Тверь\nANSWER: A\n\n");
    const formats::Reading back = formats::readAiken(written);
    ASSERT_EQ(back.items.size(), 1u);
    Item expected = item;
    // The reader fills in the place of each question it finds, which an item built by hand lacks.
    // Without this line the comparison of whole items below would fail on that field alone.
    expected.place = QStringLiteral("1");
    EXPECT_EQ(back.items[0], expected);
}

TEST(AikenWriting, RefusesWhatWouldNotReadBack) {
    // These options are fit for Aiken, with exactly one right answer and no empty text, so the
    // next three refusals can come from the question's text alone.
    const std::vector<ItemOption> one{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}};
    EXPECT_FALSE(formats::aikenRefusal(choiceItem(QStringLiteral("A) looks like an option"), one))
                     .isEmpty());
    EXPECT_FALSE(formats::aikenRefusal(choiceItem(QStringLiteral("ANSWER: A"), one)).isEmpty());
    // The writer ends each item with a blank line, so a blank line within the text could not be
    // told from the end of a question.
    EXPECT_FALSE(formats::aikenRefusal(choiceItem(QStringLiteral("x\n\ny"), one)).isEmpty());
    // The ANSWER line carries one letter, so two right options cannot be written.
    EXPECT_FALSE(formats::aikenRefusal(choiceItem(QStringLiteral("Q"), {{QStringLiteral("a"), 1},
                                                                        {QStringLiteral("b"), 1}}))
                     .isEmpty());
    // The second option has no text, which would leave a bare "B)" in the file.
    EXPECT_FALSE(formats::aikenRefusal(
                     choiceItem(QStringLiteral("Q"), {{QStringLiteral("a"), 1}, {QString(), 0}}))
                     .isEmpty());
}

// The XML declaration follows the opening parenthesis of the raw string directly, because XML
// allows nothing before it, not even a line end. The texts come in different formats (html,
// moodle_auto_format, plain_text), some in CDATA and some not, so that one reading goes through
// the handling of each.
const char* const moodleQuiz = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
  <question type="category"><category><text>$course$/Физика</text></category></question>
  <question type="multichoice">
    <name><text>Единицы</text></name>
    <questiontext format="html">
      <text><![CDATA[<p>В чём измеряют <b>силу</b>?</p><p>Выберите &laquo;одно&raquo;.</p><p><img src="@@PLUGINFILE@@/newton.png" alt=""></p>]]></text>
      <file name="newton.png" path="/" encoding="base64">iVBORw0KGgo=</file>
    </questiontext>
    <defaultgrade>2.0000000</defaultgrade>
    <single>true</single>
    <answer fraction="100" format="html"><text><![CDATA[<p>в ньютонах</p>]]></text><feedback><text>Да</text></feedback></answer>
    <answer fraction="50" format="html"><text>в кг·м/с²</text></answer>
    <answer fraction="0" format="plain_text"><text>в джоулях</text></answer>
  </question>
  <question type="truefalse">
    <name><text>Вода</text></name>
    <questiontext format="moodle_auto_format"><text>Вода кипит при 100 °C.</text></questiontext>
    <answer fraction="100"><text>true</text></answer>
    <answer fraction="0"><text>false</text></answer>
  </question>
  <question type="shortanswer">
    <name><text>Кратко</text></name>
    <questiontext format="html"><text>Назовите учёного</text></questiontext>
    <answer fraction="100"><text>Ньютон</text></answer>
  </question>
</quiz>
)";

TEST(MoodleXmlReading, TakesChoicesTrueFalseAndPicturesAndNamesTheRest) {
    const formats::Reading reading = formats::readMoodleXml(QByteArray(moodleQuiz));
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    // The quiz has four question elements. The category gives no item, while the shortanswer
    // question stays as an item with a refusal, so that a report can name it.
    ASSERT_EQ(reading.items.size(), 3u);
    const Item& first = reading.items[0];
    EXPECT_EQ(first.name, QStringLiteral("Единицы"));
    // The end of a paragraph becomes a line break, the bold tags vanish and the entities become
    // their characters. The last paragraph holds nothing but the picture and adds no empty line to
    // the text.
    EXPECT_EQ(first.text, QStringLiteral("В чём измеряют силу?\nВыберите «одно»."));
    EXPECT_EQ(first.defaultGrade, 2);
    // The fraction is a percentage, so 50 becomes 0.5. The feedback "Да" inside the first answer
    // must not leak into that option's text.
    EXPECT_EQ(first.options, (std::vector<ItemOption>{{QStringLiteral("в ньютонах"), 1},
                                                      {QStringLiteral("в кг·м/с²"), 0.5},
                                                      {QStringLiteral("в джоулях"), 0}}));
    ASSERT_EQ(first.pictures.size(), 1u);
    EXPECT_EQ(first.pictures[0].name, QStringLiteral("newton.png"));
    // The base64 text in the file element decodes to these eight bytes, the PNG signature. They
    // are enough here, since the reader is expected to hand over the bytes and not to need a whole
    // image.
    EXPECT_EQ(first.pictures[0].bytes, QByteArray("\x89PNG\r\n\x1A\n"));
    // The file has "true" and "false" in lower case; the options come out capitalised.
    EXPECT_EQ(reading.items[1].options,
              (std::vector<ItemOption>{{QStringLiteral("True"), 1}, {QStringLiteral("False"), 0}}));
    EXPECT_TRUE(reading.items[1].refusal.isEmpty());
    EXPECT_TRUE(reading.items[2].refusal.contains(QStringLiteral("shortanswer")));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// Both pointers refer to string literals, which outlive the tests.
struct HostileXml {
    const char* name;
    const char* xml;
};

class HostileMoodleXml : public ::testing::TestWithParam<HostileXml> {};

// A fault anywhere refuses the whole document: the reason is set and no items are given, even if a
// question had begun before the fault.
TEST_P(HostileMoodleXml, IsRefusedWithAReason) {
    const formats::Reading reading = formats::readMoodleXml(QByteArray(GetParam().xml));
    EXPECT_FALSE(reading.error.isEmpty());
    EXPECT_TRUE(reading.items.empty());
}

// The first two cases declare entities in a DOCTYPE, the third uses one that nothing declares, the
// fourth closes the quiz while a question is open, and the last is well formed but has another
// root. The expansion comes to only 10 × 10 × 10 = 1000 characters, so the test costs little even
// if a parser were to expand it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileMoodleXml,
    ::testing::Values(
        HostileXml{
            "ExternalEntity",
            "<?xml version=\"1.0\"?><!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
            "<quiz><question type=\"multichoice\"><name><text>&x;</text></name></question></quiz>"},
        HostileXml{"EntityExpansion",
                   "<?xml version=\"1.0\"?><!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                   "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><quiz>&c;</quiz>"},
        HostileXml{
            "UndeclaredEntity",
            "<quiz><question type=\"multichoice\"><name><text>&x;</text></name></question></quiz>"},
        HostileXml{"NotWellFormed", "<quiz><question type=\"multichoice\"></quiz>"},
        HostileXml{"NoQuiz", "<html><body/></html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The blanks alone fill the limit, and the two tags add 6 + 7 bytes, so the document is 13 bytes
// over. It is well formed and has the right root, which leaves its length as the fault being
// tested.
TEST(MoodleXmlReading, RefusesAnOverLargeDocument) {
    QByteArray huge("<quiz>");
    huge += QByteArray(formats::maxDocumentBytes, ' ');
    huge += "</quiz>";
    EXPECT_FALSE(formats::readMoodleXml(huge).error.isEmpty());
}

TEST(MoodleXmlWriting, WritesWhatReadsBack) {
    // Each text holds something that careless writing would lose or break: a double blank, a line
    // break, "<", "&", something that looks like a tag, and "]]>", which would end a CDATA section
    // early.
    Item item = choiceItem(QStringLiteral("Сколько  будет\n2 + 2 < 5?"),
                           {{QStringLiteral("4 & 4"), 1},
                            {QStringLiteral("<три>"), 0},
                            {QStringLiteral("]]>"), -1.0 / 3}});
    item.defaultGrade = 3;
    const formats::Reading back = formats::readMoodleXml(formats::writeMoodleXml({item}));
    ASSERT_TRUE(back.error.isEmpty());
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0].text, item.text);
    EXPECT_EQ(back.items[0].defaultGrade, 3);
    // This must be an ASSERT: the loop below indexes three options and would run past the end if
    // fewer came back.
    ASSERT_EQ(back.items[0].options.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back.items[0].options[k].text, item.options[k].text);
        // A third has no finite decimal form, so its percentage is rounded in the file and cannot
        // come back exactly. Multiplying by the default grade of 3 compares points: a written
        // -33.33333 would give -0.9999999 against -1, within the tolerance of 1e-6.
        EXPECT_NEAR(back.items[0].options[k].value * 3, item.options[k].value * 3, 1e-6);
    }
}

TEST(MoodleXmlWriting, APictureGoesIntoTheHtmlTextWithTheBlanksKept) {
    Item item = choiceItem(QStringLiteral(" два  пробела \nи строка"),
                           {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}});
    item.defaultGrade = 1;
    // The length is given explicitly: 8 bytes of PNG signature and 4 of "rest". The name is in
    // Cyrillic, so it also has to survive the way into the XML and back.
    item.pictures = {{QStringLiteral("схема.png"), QByteArray("\x89PNG\r\n\x1A\nrest", 12)}};
    const QByteArray xml = formats::writeMoodleXml({item});
    // The text refers to the picture through this placeholder, while the bytes travel in base64 in
    // the file element. Both halves are needed for the reader to join them again.
    EXPECT_TRUE(xml.contains("@@PLUGINFILE@@/"));
    EXPECT_TRUE(xml.contains("encoding=\"base64\""));
    const formats::Reading back = formats::readMoodleXml(xml);
    ASSERT_EQ(back.items.size(), 1u);
    // HTML normally collapses runs of blanks, so the double blank and the one before the line
    // break come back only if the writer marks them and the reader understands the marks. The
    // leading blank is expected to be lost.
    EXPECT_EQ(back.items[0].text, QStringLiteral("два  пробела \nи строка"))
        << "Moodle trims the ends only";
    EXPECT_EQ(back.items[0].pictures, item.pictures);
}

TEST(QtiPackage, WritesEveryScoreExactlyAndReadsItBack) {
    // The scores are the limits of a signed 32-bit integer. A double holds both exactly, but a
    // float would round 2147483647 up to 2147483648, and printing with six digits would lose them
    // too. An empty option and one with blanks at its ends must survive as well.
    Item first = choiceItem(QStringLiteral("Первый  абзац\n\nтретий <абзац> & всё"),
                            {{QStringLiteral("минимум"), -2147483648.0},
                             {QString(), 2147483647.0},
                             {QStringLiteral(" с пробелами "), 0}},
                            true);
    first.pictures = {{QStringLiteral("рисунок.png"), QByteArray("\x89PNG\r\n\x1A\nx", 9)}};
    // An item without text and with two scoring options is acceptable here, though Aiken refuses
    // two right answers.
    Item second = choiceItem(QString(), {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}}, true);
    second.number = 2;
    QString error;
    const std::optional<QByteArray> package = formats::writeQti({first, second}, &error);
    ASSERT_TRUE(package) << error.toStdString();

    const formats::ZipContents contents = formats::readZip(*package);
    ASSERT_TRUE(contents.error.isEmpty()) << contents.error.toStdString();
    // The structure is checked apart from the reader, since a mistake shared by writeQti and
    // readQti would still pass the round trip below.
    const QStringList faults = qtistructure::checkPackage(contents.files);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    // The score must be in plain digits, without an exponent or a fraction.
    EXPECT_TRUE(
        contents.files.at(QStringLiteral("Q1.xml")).contains("mappedValue=\"-2147483648\""));

    const formats::Reading back = formats::readQti(*package);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_TRUE(back.items[0].refusal.isEmpty()) << back.items[0].refusal.toStdString();
    EXPECT_EQ(back.items[0].text, first.text);
    // The values are compared without a tolerance, unlike the fractions of Moodle XML.
    EXPECT_EQ(back.items[0].options, first.options);
    ASSERT_EQ(back.items[0].pictures.size(), 1u);
    EXPECT_EQ(back.items[0].pictures[0].bytes, first.pictures[0].bytes);
    EXPECT_EQ(back.items[1].text, QString());
    EXPECT_EQ(back.items[1].options, second.options);
    // Nothing that changes from run to run, such as the current time, may get into the package.
    EXPECT_EQ(formats::writeQti({first, second}, &error), package)
        << "the same questions give the same bytes";
}

// A package of many items is made a batch at a time: every item comes back in
// its order, and a picture that items of different batches share is one file.
TEST(QtiPackage, ManyItemsComeBackInTheirOrderWithOneSharedPicture) {
    const QByteArray picture("\x89PNG\r\n\x1A\nshared", 14);
    std::vector<Item> items;
    for (int i = 1; i <= 2500; ++i) {
        Item item = choiceItem(QStringLiteral("Вопрос %1").arg(i),
                               {{QStringLiteral("да"), 1}, {QStringLiteral("нет"), 0}}, true);
        item.number = i;
        // This picks items 7, 1007 and 2007, far enough apart to fall into different batches.
        if (i % 1000 == 7) {
            item.pictures = {{QStringLiteral("общий.png"), picture}};
        }
        items.push_back(item);
    }
    QString error;
    const std::optional<QByteArray> package = formats::writeQti(items, &error);
    ASSERT_TRUE(package) << error.toStdString();
    const formats::ZipContents contents = formats::readZip(*package);
    ASSERT_TRUE(contents.error.isEmpty()) << contents.error.toStdString();
    int pictures = 0;
    for (const auto& [name, bytes] : contents.files) {
        pictures += name.startsWith(u"pictures/") ? 1 : 0;
    }
    // Three items carry the same name and bytes, and the package holds them once.
    EXPECT_EQ(pictures, 1);
    const formats::Reading back = formats::readQti(*package);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    ASSERT_EQ(back.items.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(back.items[i].text, items[i].text) << i;
        // Sharing the file must not cost an item its reference: those three come back with one
        // picture each and the rest with none.
        EXPECT_EQ(back.items[i].pictures.size(), items[i].pictures.size()) << i;
    }
}

// A package written to its file lays its items out in a file of their own
// first, copied after the manifest: the same bytes as the package in memory.
TEST(QtiPackage, WrittenToAFileIsTheOneInMemory) {
    std::vector<Item> items;
    for (int i = 1; i <= 3000; ++i) {
        Item item =
            choiceItem(QStringLiteral("Вопрос %1 о том, что лежит в отдельном файле").arg(i),
                       {{QStringLiteral("да"), 1}, {QStringLiteral("нет"), 0}}, true);
        item.number = i;
        items.push_back(item);
    }
    QString error;
    const std::optional<QByteArray> inMemory = formats::writeQti(items, &error);
    ASSERT_TRUE(inMemory) << error.toStdString();
    // The folder is declared before the file and the package, so it is destroyed after both, when
    // nothing in it is in use any more.
    const QTemporaryDir folder;
    QTemporaryFile file(folder.filePath(QStringLiteral("out-XXXXXX.zip")));
    // A temporary file exists and has a valid handle only once it is open, and the package below
    // writes to that handle.
    ASSERT_TRUE(file.open());
    // The package gets a folder for the items' own file. The batches added next are uneven, 1700
    // and 1300 items, and must not show in the bytes.
    formats::QtiPackage package(folder.path());
    package.add(std::vector<Item>(items.begin(), items.begin() + 1700));
    package.add(std::vector<Item>(items.begin() + 1700, items.end()));
    const std::optional<qint64> size = package.write(file.handle(), &error);
    ASSERT_TRUE(size) << error.toStdString();
    EXPECT_EQ(*size, inMemory->size());
    // Writing through the handle leaves the position at the end, so reading has to go back to the
    // start.
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.readAll(), *inMemory);
    // Names that begin with a dot are hidden on Unix, and without QDir::Hidden the list would be
    // empty whatever was left behind. The package is still alive here, so the file must be gone
    // without waiting for its destructor.
    EXPECT_TRUE(QDir(folder.path())
                    .entryList({QStringLiteral(".tstwriter-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty())
        << "the items' own file leaves nothing";
}

// Items come to a package in batches of any size while it packs those before:
// it gathers what waits, and the package is the one that the items give at once.
TEST(QtiPackage, ManySmallBatchesGiveThePackageOfAllAtOnce) {
    std::vector<Item> items;
    for (int i = 1; i <= 3000; ++i) {
        Item item = choiceItem(QStringLiteral("Вопрос %1 из многих малых пачек").arg(i),
                               {{QStringLiteral("да"), 1}, {QStringLiteral("нет"), 0}}, true);
        item.number = i;
        items.push_back(item);
    }
    QString error;
    const std::optional<QByteArray> atOnce = formats::writeQti(items, &error);
    ASSERT_TRUE(atOnce) << error.toStdString();
    formats::QtiPackage package;
    // 3000 is 428 × 7 + 4, so there are 429 batches and the last holds 4 items. The std::min keeps
    // its end from passing the end of the vector.
    for (size_t at = 0; at < items.size(); at += 7) {
        package.add(std::vector<Item>(
            items.begin() + static_cast<std::ptrdiff_t>(at),
            items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), at + 7))));
    }
    // Two optionals are compared. The one made at once is known to hold a value, so a failure to
    // give the bytes fails the test too.
    EXPECT_EQ(package.bytes(&error), atOnce);
}

TEST(QtiStructure, TheCheckFindsFaults) {
    // The check itself must be able to fail: a package that breaks its rules.
    std::map<QString, QByteArray> broken{
        {QStringLiteral("imsmanifest.xml"),
         "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
         "identifier=\"M\"><organizations/><resources>"
         "<resource identifier=\"1bad\" type=\"imsqti_item_xmlv2p1\" href=\"a.xml\"><file "
         "href=\"a.xml\"/></resource>"
         "</resources></manifest>"},
        {QStringLiteral("a.xml"),
         "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" identifier=\"A\" "
         "title=\"t\" adaptive=\"no\" "
         "timeDependent=\"false\"><itemBody><choiceInteraction responseIdentifier=\"R\" "
         "maxChoices=\"1\"/></itemBody>"
         "<responseDeclaration identifier=\"R\" cardinality=\"single\"/></assessmentItem>"}};
    // Among other things, this package has an identifier that begins with a digit, "no" for a
    // boolean, a choice interaction without choices and a response declaration after the item
    // body. Asking for at least four faults also shows that the check goes on after the first.
    const QStringList faults = qtistructure::checkPackage(broken);
    EXPECT_GE(faults.size(), 4) << faults.join(QStringLiteral("\n")).toStdString();
}

// An item of the same shape from another tool: laid out over lines, scored
// by match_correct, with a prompt.
TEST(QtiPackage, ReadsAMatchCorrectItemOfAnotherTool) {
    const QByteArray manifest =
        "<?xml version=\"1.0\"?>\n<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
        "identifier=\"m1\">\n"
        "  <organizations/>\n  <resources>\n"
        "    <resource identifier=\"r1\" type=\"imsqti_item_xmlv2p1\" href=\"items/choice.xml\">\n"
        "      <file href=\"items/choice.xml\"/>\n    </resource>\n  </resources>\n</manifest>\n";
    const QByteArray item =
        "<?xml version=\"1.0\"?>\n<assessmentItem "
        "xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\"\n"
        "    identifier=\"choice\" title=\"Unattended Luggage\" adaptive=\"false\" "
        "timeDependent=\"false\">\n"
        "  <responseDeclaration identifier=\"RESPONSE\" cardinality=\"single\" "
        "baseType=\"identifier\">\n"
        "    <correctResponse><value>ChoiceB</value></correctResponse>\n  </responseDeclaration>\n"
        "  <itemBody>\n    <p>Look at the text\n      in the picture.</p>\n"
        "    <choiceInteraction responseIdentifier=\"RESPONSE\" shuffle=\"false\" "
        "maxChoices=\"1\">\n"
        "      <prompt>What does it say?</prompt>\n"
        "      <simpleChoice identifier=\"ChoiceA\">You must stay with\n your "
        "luggage.</simpleChoice>\n"
        "      <simpleChoice identifier=\"ChoiceB\">Do not leave it.</simpleChoice>\n"
        "    </choiceInteraction>\n  </itemBody>\n"
        "  <responseProcessing "
        "template=\"http://www.imsglobal.org/question/qti_v2p1/rptemplates/match_correct\"/>\n"
        "</assessmentItem>\n";
    QString error;
    // The entry's name has to match the href in the manifest, folder included, for the reader to
    // find the item.
    const auto package = formats::writeZip(
        {{QStringLiteral("imsmanifest.xml"), manifest}, {QStringLiteral("items/choice.xml"), item}},
        &error);
    ASSERT_TRUE(package);
    const formats::Reading reading = formats::readQti(*package);
    ASSERT_EQ(reading.items.size(), 1u);
    const Item& read = reading.items[0];
    EXPECT_TRUE(read.refusal.isEmpty()) << read.refusal.toStdString();
    // The line break and indentation inside the paragraph are mere layout and shrink to one blank,
    // and the prompt follows as a line of its own. The double blanks of an item from writeQti do
    // come back, so a change to the handling of blanks has to satisfy both tests.
    EXPECT_EQ(read.text, QStringLiteral("Look at the text in the picture.\nWhat does it say?"));
    // The right option is found by its identifier: ChoiceB is named as correct and gets 1, the
    // other gets 0.
    EXPECT_EQ(read.options,
              (std::vector<ItemOption>{{QStringLiteral("You must stay with your luggage."), 0},
                                       {QStringLiteral("Do not leave it."), 1}}));
}

// Scoring written out as rules with mapResponse, as some tools write it.
TEST(QtiPackage, ReadsAnItemScoredByWrittenOutMapResponse) {
    const QByteArray manifest =
        "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
        "identifier=\"m\"><organizations/><resources>"
        "<resource identifier=\"r\" type=\"imsqti_item_xmlv2p1\" href=\"i.xml\"><file "
        "href=\"i.xml\"/></resource>"
        "</resources></manifest>";
    const QByteArray item =
        "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" identifier=\"i\" "
        "title=\"t\" "
        "adaptive=\"false\" timeDependent=\"false\"><responseDeclaration identifier=\"R\" "
        "cardinality=\"single\" "
        "baseType=\"identifier\"><mapping defaultValue=\"-1\"><mapEntry mapKey=\"a\" "
        "mappedValue=\"4\"/>"
        "</mapping></responseDeclaration><itemBody><choiceInteraction responseIdentifier=\"R\" "
        "maxChoices=\"1\">"
        "<simpleChoice identifier=\"a\">да</simpleChoice><simpleChoice "
        "identifier=\"b\">нет</simpleChoice>"
        "</choiceInteraction></"
        "itemBody><responseProcessing><responseCondition><responseIf><isNull><variable "
        "identifier=\"R\"/></isNull><setOutcomeValue identifier=\"SCORE\"><baseValue "
        "baseType=\"float\">0</baseValue>"
        "</setOutcomeValue></responseIf><responseElse><setOutcomeValue "
        "identifier=\"SCORE\"><mapResponse "
        "identifier=\"R\"/></setOutcomeValue></responseElse></responseCondition></"
        "responseProcessing></assessmentItem>";
    QString error;
    const auto package = formats::writeZip(
        {{QStringLiteral("imsmanifest.xml"), manifest}, {QStringLiteral("i.xml"), item}}, &error);
    ASSERT_TRUE(package);
    const formats::Reading reading = formats::readQti(*package);
    ASSERT_EQ(reading.items.size(), 1u);
    EXPECT_TRUE(reading.items[0].refusal.isEmpty()) << reading.items[0].refusal.toStdString();
    // Only "a" has an entry in the mapping, worth 4, so "b" takes the default of -1. The 0 in the
    // rules is for a response left empty and belongs to neither option.
    EXPECT_EQ(reading.items[0].options,
              (std::vector<ItemOption>{{QStringLiteral("да"), 4}, {QStringLiteral("нет"), -1}}));
}

// A stored zip whose central directory claims another size than its data.
QByteArray withClaimedSize(QByteArray zip, quint32 size) {
    // The first central directory record is found by its signature, so the zip must have one, and
    // its data must not contain the same four bytes. The zip is a copy, which leaves the caller's
    // own as it was.
    const qsizetype central = zip.indexOf("PK\x01\x02");
    for (int i = 0; i < 4; ++i) {
        // The uncompressed size is at offset 24 of the record, four bytes with the lowest first: 3
        // is written as 03 00 00 00, and 0xFFFFFFF0 as F0 FF FF FF.
        zip[central + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return zip;
}

TEST(ZipPackage, RefusesPathsOutsideThePackageAndSizesThatDoNotAddUp) {
    QString error;
    // The writer takes these names as they are; refusing them is the reader's part. The last one
    // would resolve to plain "b" inside the package, yet it is refused all the same.
    for (const char* name : {"../evil.xml", "/etc/passwd", "a/../../b", "C:/x", "a\\..\\b"}) {
        const auto zip = formats::writeZip({{QString::fromLatin1(name), QByteArray("x")}}, &error);
        ASSERT_TRUE(zip) << name;
        EXPECT_FALSE(formats::readZip(*zip).error.isEmpty()) << name;
    }
    const auto zip = formats::writeZip({{QStringLiteral("a.txt"), QByteArray("hello")}}, &error);
    ASSERT_TRUE(zip);
    // The unchanged zip must be accepted, or the two refusals below would prove nothing about the
    // sizes.
    EXPECT_TRUE(formats::readZip(*zip).error.isEmpty());
    // The data is 5 bytes long, so a claim of 3 is too small and the next one, almost 4 GiB, far
    // too large.
    EXPECT_FALSE(formats::readZip(withClaimedSize(*zip, 3)).error.isEmpty());
    EXPECT_FALSE(formats::readZip(withClaimedSize(*zip, 0xFFFFFFF0u)).error.isEmpty());
    // This begins with the signature of a local file header, but no central directory follows.
    EXPECT_FALSE(formats::readZip(QByteArray("PK\x03\x04 not a zip")).error.isEmpty());
}

}  // namespace
