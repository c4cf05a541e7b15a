// Questions in word processors' documents (.docx, .odt): the files that
// LibreOffice Writer and python-docx made, how paragraphs become questions
// and options, the marks of the right option, and hostile packages.
#include "convert_test_support.h"

#include "tstconv/formats/docx.h"
#include "tstconv/formats/odt.h"
#include "tstconv/formats/zippackage.h"

namespace {

using formats::Item;
using formats::ItemOption;
using formats::ListKind;
using formats::Paragraph;

// TSTWRITER_SOURCE_DIR comes from the build and must be a string literal, since the compiler joins
// it with the path after it. The fixtures are found from there, not from the working directory.
QString office(const char* name) {
    return QStringLiteral(TSTWRITER_SOURCE_DIR "/tests/tstconv/fixtures/office/") +
           QString::fromUtf8(name);
}

// A question as expected: its place, text and options with their values, or
// only its place when it is refused.
struct Expected {
    // "¶" and the number of the paragraph where the question starts, counted from 1 over all
    // paragraphs, those of options and answer lines included.
    const char* place;
    const char* text = nullptr;  // nullptr: refused
    // The value is 1 for a right option and 0 for a wrong one, in the order of the document.
    std::vector<std::pair<const char*, double>> options = {};
    int pictures = 0;
};

// Compares a reading with the expected questions in order. An ASSERT here leaves only this
// function, not the test that called it; the one on the sizes keeps the loop from indexing past
// the end of reading.items.
void expectItems(const formats::Reading& reading, const std::vector<Expected>& expected) {
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Item& item = reading.items[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.place);
        // A refused question keeps its number, so the numbers run on without gaps.
        EXPECT_EQ(item.number, static_cast<int>(i) + 1);
        EXPECT_EQ(item.place, QString::fromUtf8(e.place));
        EXPECT_EQ(item.refusal.isEmpty(), e.text != nullptr) << item.refusal.toStdString();
        // Of a refused question only the number, the place and the fact of its refusal are
        // compared; its text and options are left open.
        if (!e.text) {
            continue;
        }
        EXPECT_EQ(item.text, QString::fromUtf8(e.text));
        std::vector<ItemOption> options;
        for (const auto& [text, value] : e.options) {
            options.push_back({QString::fromUtf8(text), value});
        }
        EXPECT_EQ(item.options, options);
        EXPECT_EQ(static_cast<int>(item.pictures.size()), e.pictures);
        for (const formats::Picture& picture : item.pictures) {
            EXPECT_TRUE(picture.bytes.startsWith("\x89PNG")) << picture.name.toStdString();
        }
    }
}

// The ending of the fixture's name chooses the reader. An error of the document is passed on as a
// Reading with no items, so that expectItems prints the reason instead of a wrong count.
formats::Reading readDocument(const char* name) {
    const QByteArray bytes = converttest::readFile(office(name));
    const formats::DocumentReading document =
        QByteArrayView(name).endsWith(".odt") ? formats::readOdt(bytes) : formats::readDocx(bytes);
    if (!document.error.isEmpty()) {
        return {{}, document.error};
    }
    return formats::itemsOfDocument(document.paragraphs);
}

// The parameter is a file name. Both files are held to the one list of questions below, so a
// difference between the two readers shows as a failure of at least one of them.
class Biology : public ::testing::TestWithParam<const char*> {};

// Automatic numbering and lettering, bold, underline, highlight, an answer
// line, a picture, a table, a comment, a header, tracked changes: Writer's
// .odt and its .docx read alike.
TEST_P(Biology, ReadsAsWriterShowsIt) {
    // The gaps between the places are the paragraphs in between: the question at ¶2 has its three
    // options in ¶3 to ¶5, and the next one starts at ¶6. For the two entries with only a place,
    // DocumentReport below checks the reasons given.
    expectItems(
        readDocument(GetParam()),
        {{"¶2", "Какой орган перекачивает кровь?", {{"Печень", 0}, {"Сердце", 1}, {"Лёгкие", 0}}},
         {"¶6", "Что изображено на рисунке?", {{"Клетка", 1}, {"Ядро", 0}}, 1},
         {"¶10", "Сколько камер в сердце человека?", {{"Две", 0}, {"Три", 0}, {"Четыре", 1}}},
         {"¶14",
          "Какая из этих частей есть только у растительной клетки?",
          {{"Ядро", 0},
           {"Мембрана", 0},
           {"Клеточная стенка", 1},
           {"Цитоплазма", 0},
           {"Рибосома", 0},
           {"Митохондрия", 0}}},
         {"¶22"},  // no mark
         {"¶25"},  // bold and the answer line disagree
         {"¶29", "Где находится сердце?", {{"справа", 0}, {"в грудной клетке слева", 1}}}});
}

// The file names hold a dot, which GoogleTest does not allow in a test's name; without a name
// generator the cases are numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(Writer, Biology, ::testing::Values("biology.odt", "biology.docx"));

// Typed numbers and letters of every kind, "*" and "+", answer lines in
// English and Russian, Word's numbered and bulleted styles, a picture.
TEST(Geography, ReadsAsWordShowsIt) {
    // Г is the fourth Russian letter (А, Б, В, Г), so the last answer line points past its two
    // options and the question is refused instead of guessed.
    expectItems(
        readDocument("geography.docx"),
        {{"¶2", "Какая река самая длинная в России?", {{"Волга", 0}, {"Лена", 1}, {"Обь", 0}}},
         {"¶6", "Столица Австралии —\nвыберите город.", {{"Сидней", 0}, {"Канберра", 1}}},
         {"¶10", "Which ocean is the largest?", {{"Atlantic", 0}, {"Pacific", 1}, {"Indian", 0}}},
         {"¶15", "Самая высокая гора Европы?", {{"Монблан", 0}, {"Эльбрус", 1}}},
         {"¶18", "Где находится пустыня Сахара?", {{"в Азии", 0}, {"в Африке", 1}}},
         {"¶21", "Какой материк самый большой?", {{"Африка", 0}, {"Евразия", 1}}},
         {"¶24", "Что показано на карте?", {{"остров", 0}, {"полуостров", 1}}, 1},
         {"¶32"}});  // "Ответ: Г" with two options
}

// ---------------------------------------------------------------- paragraphs

Paragraph para(const char* text, ListKind list = ListKind::None, int level = 0,
               formats::Marks marks = {}) {
    // The paragraph's number is not set here: it depends on the position, so the tests set it once
    // the list is complete.
    Paragraph p;
    p.runs.push_back({QString::fromUtf8(text), marks});
    p.list = list;
    p.level = level;
    return p;
}

constexpr formats::Marks bold{true, false, false};
constexpr formats::Marks underline{false, true, false};

// A paragraph of runs, each with its marks.
Paragraph runs(std::vector<std::pair<const char*, formats::Marks>> parts) {
    // Unlike para, this can mark a part of a paragraph, such as the label alone or one letter of
    // an option. The number is again the caller's to set.
    Paragraph p;
    for (const auto& [text, marks] : parts) {
        p.runs.push_back({QString::fromUtf8(text), marks});
    }
    return p;
}

struct GroupingCase {
    const char* name;
    std::vector<Paragraph> paragraphs;
    std::vector<Expected> expected;
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, FindsQuestionsAndMarks) {
    // GetParam gives a const reference to the shared case, so the paragraphs are copied before
    // they are numbered.
    std::vector<Paragraph> paragraphs = GetParam().paragraphs;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // The places in the expected questions are made from these numbers, so they have to start
        // at 1: the third paragraph is ¶3.
        paragraphs[i].number = static_cast<int>(i) + 1;
    }
    expectItems(formats::itemsOfDocument(paragraphs), GetParam().expected);
}

// Marks count when they tell the options apart and agree. Bold on both of two options says
// nothing, so the answer line b decides; bold on two of three is refused, as is bold on one and
// underline on another. An answer line goes by letter or number: "а, в" is the first and third
// option, "2" the second, and a Cyrillic В counts as the Latin b it looks like when the options
// have Latin letters. "1234." with its four digits and "1.5" with no blank after the dot are no
// question numbers and stay in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(
        GroupingCase{"TitleAndInstructionsAreNoQuestions",
                     {para("Тест"), para("- отвечайте быстро"), para("1. Да?"),
                      para("а) да", {}, 0, bold), para("б) нет")},
                     {{"¶3", "Да?", {{"да", 1}, {"нет", 0}}}}},
        GroupingCase{"AllOptionsBoldIsNoMark",
                     {para("1) Да?"), para("a) да", {}, 0, bold), para("b) нет", {}, 0, bold),
                      para("Ответ: b")},
                     {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}}}},
        GroupingCase{"TwoBoldOptionsAreNotGuessed",
                     {para("1. Да?"), para("a) да", {}, 0, bold), para("b) нет", {}, 0, bold),
                      para("c) может быть")},
                     {{"¶1"}}},
        GroupingCase{"BoldAndUnderlineAgree",
                     {para("Вопрос 3: Да?"), para("А. да"),
                      para("Б. нет", {}, 0, formats::Marks{true, true, false})},
                     {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}}}},
        GroupingCase{"BoldAndUnderlineDisagree",
                     {para("1. Да?"), para("А. да", {}, 0, bold), para("Б. нет", {}, 0, underline)},
                     {{"¶1"}}},
        GroupingCase{"SeveralStarsAndAnAnswerLineOfTwo",
                     {para("1. Какие?"), para("*а) один"), para("б) два"), para("* три"),
                      para("Ответ: а, в")},
                     {{"¶1", "Какие?", {{"один", 1}, {"два", 0}, {"три", 1}}}}},
        GroupingCase{"AQuestionWithoutOptions",
                     {para("1. Первый?"), para("2. Второй?"), para("a) да"), para("+b) нет")},
                     {{"¶1"}, {"¶2", "Второй?", {{"да", 0}, {"нет", 1}}}}},
        GroupingCase{
            "AutomaticNumbersBelowAQuestion",
            {para("Да?", ListKind::Numbered, 0), para("да", ListKind::Numbered, 1),
             para("нет", ListKind::Numbered, 1, bold), para("Нет?", ListKind::Numbered, 0),
             para("да", ListKind::Lettered, 1), para("нет", ListKind::Lettered, 1),
             para("Правильный ответ: 1")},
            {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}}, {"¶4", "Нет?", {{"да", 1}, {"нет", 0}}}}},
        GroupingCase{
            "AnUnnumberedQuestionBeforeItsOptions",
            {para("1. Да?"), para("а) да"), para("+б) нет"), para("Сколько?"), para("а) 1"),
             para("*б) 2")},
            {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}}, {"¶4", "Сколько?", {{"1", 0}, {"2", 1}}}}},
        GroupingCase{
            "ADocumentThatNumbersNoQuestion",
            {para("Да?"), para("а) да"), para("*б) нет"), para("Нет?"), para("- да"),
             para("- нет", {}, 0, underline)},
            {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}}, {"¶4", "Нет?", {{"да", 0}, {"нет", 1}}}}},
        // The marks of an option are those of its visible characters after its
        // label: its blanks and its label count for nothing.
        GroupingCase{"MarksOfTheVisibleCharactersOfRuns",
                     {para("1. Да?"), runs({{"а) ", {}}, {"да", bold}, {" ", {}}}),
                      runs({{"б", {}}, {") ", bold}, {"нет", {}}, {" \t", bold}}), para("2. Нет?"),
                      runs({{"а) д", underline}, {"а", {}}}), runs({{"б) нет", {}}})},
                     {{"¶1", "Да?", {{"да", 1}, {"нет", 0}}}, {"¶4"}}},
        // What is a typed number and what is not, blanks, case and digits after it.
        GroupingCase{"TypedNumbersAndTextLikeThem",
                     {para("12 )  Дюжина?"),
                      para("а) да"),
                      para("+б) нет"),
                      para("\v3. Три?"),
                      para("а) да"),
                      para("+б) нет"),
                      para("ВОПРОС№ 4 : Четыре?"),
                      para("а) да"),
                      para("+б) нет"),
                      para("1234. Много?"),
                      para("а) да"),
                      para("+б) нет"),
                      para("1.5 литра?"),
                      para("а) да"),
                      para("+б) нет"),
                      para("вОпРоС 6. Шесть?"),
                      para("а) да"),
                      para("+б) нет"),
                      para(" 7) "),
                      para("а) да"),
                      para("+б) нет")},
                     {{"¶1", "Дюжина?", {{"да", 0}, {"нет", 1}}},
                      {"¶4", "Три?", {{"да", 0}, {"нет", 1}}},
                      {"¶7", "Четыре?", {{"да", 0}, {"нет", 1}}},
                      {"¶10", "1234. Много?", {{"да", 0}, {"нет", 1}}},
                      {"¶13", "1.5 литра?", {{"да", 0}, {"нет", 1}}},
                      {"¶16", "Шесть?", {{"да", 0}, {"нет", 1}}},
                      {"¶19", "7)", {{"да", 0}, {"нет", 1}}}}},
        // Every word that starts an answer line or a typed number, in any case.
        GroupingCase{"EveryWordOfAnswerLinesAndNumbers",
                     {para("Задание 1) Да?"),
                      para("а ) да"),
                      para("б . нет"),
                      para("  Верный ответ: б"),
                      para("QUESTION 2. Yes?"),
                      para("a) yes"),
                      para("b) no"),
                      para("correct answer - A"),
                      para("вопрос №3: Ну?"),
                      para("а) да"),
                      para("б) нет"),
                      para("КЛЮЧ: а"),
                      para("4. Так?"),
                      para("а) да"),
                      para("б) нет"),
                      para("Right answers: 2"),
                      para("5. Эх?"),
                      para("а) да"),
                      para("б) нет"),
                      para("key — б"),
                      para("6. Ох?"),
                      para("а) да"),
                      para("б) нет"),
                      para("правильные ответы: а, б"),
                      para("7. Ах?"),
                      para("a) да"),
                      para("b) нет"),
                      para("Answer: b")},
                     {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}},
                      {"¶5", "Yes?", {{"yes", 1}, {"no", 0}}},
                      {"¶9", "Ну?", {{"да", 1}, {"нет", 0}}},
                      {"¶13", "Так?", {{"да", 0}, {"нет", 1}}},
                      {"¶17", "Эх?", {{"да", 0}, {"нет", 1}}},
                      {"¶21", "Ох?", {{"да", 1}, {"нет", 1}}},
                      {"¶25", "Ах?", {{"да", 0}, {"нет", 1}}}}},
        GroupingCase{"AnAnswerLetterOfTheOtherAlphabet",
                     {para("1. Да?"), para("a) да"), para("b) нет"), para("Ответ: В")},
                     {{"¶1", "Да?", {{"да", 0}, {"нет", 1}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One option is starred, so the question is sound apart from the picture on its other option, and
// the refusal has to name that picture.
TEST(Grouping, AnOptionWithAPictureIsRefused) {
    std::vector<Paragraph> paragraphs{para("1. Да?"), para("а) да"), para("*б) нет")};
    paragraphs[1].pictures.push_back({QStringLiteral("a.png"), QByteArray("x")});
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        paragraphs[i].number = static_cast<int>(i) + 1;
    }
    const formats::Reading reading = formats::itemsOfDocument(paragraphs);
    ASSERT_EQ(reading.items.size(), 1u);
    EXPECT_TRUE(reading.items[0].refusal.contains(QStringLiteral("picture")));
}

// ---------------------------------------------------------------- hostile

QByteArray package(std::vector<std::pair<QString, QByteArray>> files) {
    // The writer's message is dropped: if writing fails, the reader gets no bytes, and the failure
    // shows only as a wrong result in the test that called.
    QString error;
    return formats::writeZip(files, &error).value_or(QByteArray());
}

// Declares the prefixes w, r and a inside the root's start tag. It begins without a blank, so the
// text put before it has to end in one.
const QByteArray wordNamespace =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// The refusal is for the declaration itself, not for the size it expands to: the entity here is
// four letters long. The root of the second package is no OpenDocument element either, yet the
// error has to name the document type, which comes before it.
TEST(HostileDocuments, ADocumentTypeIsRefused) {
    const QByteArray bytes = package(
        {{QStringLiteral("word/document.xml"),
          "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]><w:document " + wordNamespace +
              "><w:body><w:p><w:r><w:t>&a;</w:t></w:r></w:p></w:body></w:document>"}});
    EXPECT_TRUE(formats::readDocx(bytes).error.contains(QStringLiteral("document type")));
    const QByteArray odt =
        package({{QStringLiteral("content.xml"), "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>"}});
    EXPECT_TRUE(formats::readOdt(odt).error.contains(QStringLiteral("document type")));
}

// Elements one inside another as deep as a hostile file likes: an error
// of the document, never the end of the stack; a nesting a program writes
// still reads.
struct Nesting {
    const char* name;
    const char* format;  // "docx" or "odt"
    // Repeated once for each step of depth. It may hold several elements, which close then has to
    // end in reverse order. AlternateContent with Choice makes two levels a time, so 100 repeats
    // are 200 elements, still below 256 with the four around them.
    const char* open;
    const char* close;
    const char* inside;
};

class HostileNesting : public ::testing::TestWithParam<Nesting> {};

TEST_P(HostileNesting, IsAnErrorDeepAndReadsShallow) {
    const Nesting& n = GetParam();
    const bool odt = QByteArrayView(n.format) == "odt";
    // One depth stays below the limit of 256 and one is far above it. The tags are balanced in
    // both, so the deep document is well-formed XML and only its depth is at fault.
    for (const int depth : {100, 100000}) {
        SCOPED_TRACE(depth);
        const QByteArray nested =
            QByteArray(n.open).repeated(depth) + n.inside + QByteArray(n.close).repeated(depth);
        // The nesting goes where each format holds content: in the text body of the .odt and
        // inside a run of the .docx. The mc prefix is declared here because wordNamespace lacks
        // it.
        const QByteArray part =
            odt ? "<o:document-content "
                  "xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                  "xmlns:x=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><o:body><o:text>" +
                      nested + "</o:text></o:body></o:document-content>"
                : "<w:document " + wordNamespace + " xmlns:mc=\"m\"><w:body><w:p><w:r>" + nested +
                      "</w:r></w:p></w:body></w:document>";
        const formats::DocumentReading reading =
            odt ? formats::readOdt(package({{QStringLiteral("content.xml"), part}}))
                : formats::readDocx(package({{QStringLiteral("word/document.xml"), part}}));
        // One comparison covers both depths: the message must be there at 100000 and must be
        // absent at 100.
        EXPECT_EQ(reading.error.contains(QStringLiteral("nested deeper than 256")), depth > 256)
            << reading.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HostileNesting,
    ::testing::Values(Nesting{"OdtSpans", "odt", "<x:span>", "</x:span>", "<x:p>1. Да?</x:p>"},
                      Nesting{"OdtSections", "odt", "<x:section>", "</x:section>", "<x:p>Да</x:p>"},
                      Nesting{"DocxChoices", "docx", "<mc:AlternateContent><mc:Choice>",
                              "</mc:Choice></mc:AlternateContent>", "<w:t>Да</w:t>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Elements inside a run's text, however deep, give their text: the text is
// read in a loop, never by calling itself for each element.
TEST(HostileDocuments, ElementsNestedInATextGiveItsTextAtAnyDepth) {
    const auto document = [](const QByteArray& text) {
        return package({{QStringLiteral("word/document.xml"),
                         "<w:document " + wordNamespace + "><w:body><w:p><w:r><w:t>" + text +
                             "</w:t></w:r></w:p></w:body></w:document>"}});
    };
    const formats::DocumentReading flat = formats::readDocx(document("1. Да?"));
    ASSERT_TRUE(flat.error.isEmpty()) << flat.error.toStdString();
    for (const int depth : {3, 200000}) {
        SCOPED_TRACE(depth);
        // The w:x elements split a word: "1. Д" before them, "а" inside and "?" after must join to
        // "1. Да?", so that text on every side of the nesting is shown to count.
        const formats::DocumentReading nested =
            formats::readDocx(document("1. Д" + QByteArray("<w:x>").repeated(depth) + "а" +
                                       QByteArray("</w:x>").repeated(depth) + "?"));
        EXPECT_TRUE(nested.error.isEmpty()) << nested.error.toStdString();
        EXPECT_EQ(nested.paragraphs, flat.paragraphs);
    }
}

// The relationship x exists and has the image type, so what rules the picture out is its target,
// which climbs out of word/ by "..". The paragraph must still be read without an error, just with
// no picture.
TEST(HostileDocuments, APictureOutsideThePackageIsNotRead) {
    const QByteArray bytes = package(
        {{QStringLiteral("word/document.xml"),
          "<w:document " + wordNamespace +
              "><w:body><w:p><w:r><w:t>1. Да?</w:t></w:r><w:r><w:drawing><a:blip r:embed=\"x\"/>"
              "</w:drawing></w:r></w:p></w:body></w:document>"},
         {QStringLiteral("word/_rels/document.xml.rels"),
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"x\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/image\" Target=\"../../../etc/passwd\"/></Relationships>"}});
    const formats::DocumentReading reading = formats::readDocx(bytes);
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.paragraphs.size(), 1u);
    EXPECT_TRUE(reading.paragraphs[0].pictures.empty());
}

// Each package is a proper zip file with a part of another name, so the error has to come from the
// search for the main part and must name it.
TEST(HostileDocuments, APackageWithoutItsDocumentSaysSo) {
    EXPECT_TRUE(formats::readDocx(package({{QStringLiteral("x.xml"), "<x/>"}}))
                    .error.contains(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(formats::readOdt(package({{QStringLiteral("x.xml"), "<x/>"}}))
                    .error.contains(QStringLiteral("content.xml")));
}

// ---------------------------------------------------------------- the command

TEST(DocumentReport, NamesTheParagraphAndWritesThePictureAsABitmap) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("b.tst"));
    // Two of the questions are refused, so without --skip nothing would be written and there would
    // be no bitmap to look at below.
    const converttest::Outcome outcome =
        converttest::runTool({QStringLiteral("--skip"), office("biology.docx"), out});
    EXPECT_EQ(outcome.code, 0) << outcome.err.toStdString();
    // The same two questions that Biology expects to be refused, here with the reasons. They are
    // numbered among all questions, 5 and 6, and placed by paragraph where text formats give a
    // line.
    EXPECT_EQ(outcome.out.toStdString(),
              "biology.docx:¶22: Question 5 (Какая кровь течёт в лёгочной артерии?): not taken: "
              "no option is marked right (bold, underline or highlight on it, a leading * or +, or "
              "an answer line)\n"
              "biology.docx:¶25: Question 6 (Что выделяют растения на свету?): not taken: its "
              "marks disagree: bold A, the answer line B\n");
    // Pictures go to a folder beside the output and named after it, b.files for b.tst. The
    // document holds PNG images, so "BM" at the start shows that the picture was converted and not
    // just copied.
    const QByteArray bitmap =
        converttest::readFile(folder.filePath(QStringLiteral("b.files/image1.bmp")));
    EXPECT_TRUE(bitmap.startsWith("BM")) << bitmap.left(8).toHex().toStdString();
}

// The input is an ordinary question file, so the code 2, the one for a wrong command line, comes
// from asking for a .docx as output.
TEST(DocumentReport, DocumentsAreReadOnly) {
    QTemporaryDir folder;
    const QString in = folder.filePath(QStringLiteral("q.tst"));
    converttest::writeFile(
        in,
        converttest::tstBytes({QStringLiteral("Да?"), QStringLiteral("."), QStringLiteral("да"),
                               QStringLiteral(",1"), QStringLiteral("нет"), QStringLiteral(".0")}));
    EXPECT_EQ(converttest::runTool({in, folder.filePath(QStringLiteral("q.docx"))}).code, 2);
}

}  // namespace
