// A question line that a reader of the file takes for a marker ("." or "./")
// or a score line: the question page says at once that the file will read
// back differently there, with a note and no beep, and the file gets the line
// as typed.
#include "window_fixture.h"

#include "platform/refusal.h"
#include "support/file_model.h"

#include <QLabel>

#include <string>

namespace {

QLabel* shownNote() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("refusalNote") && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

struct MarkerLineCase {
    const char* name;
    QString typed;  // "\n" is Enter
    QString note;   // empty: none
};

void PrintTo(const MarkerLineCase& c, std::ostream* os) { *os << c.name; }

const QString readsDifferently = QStringLiteral(
    ": она будет записана в файл как есть, но файл вопросов будет прочитан в этой "
    "строке иначе");

class MarkerLineTest : public WindowTest, public ::testing::WithParamInterface<MarkerLineCase> {};

TEST_P(MarkerLineTest, IsNoticedWithoutABeepAndWrittenAsTyped) {
    const MarkerLineCase& c = GetParam();
    const QString file = path(QStringLiteral("marker.tst"));
    chooseFile(file);
    const int beeps = refusal::beepCount();
    typeInto(form->Memo1, c.typed);
    if (c.note.isEmpty()) {
        // The note would come once the key's events are done: give it the time.
        QTest::qWait(50);
        EXPECT_EQ(shownNote(), nullptr) << shownNote()->text().toStdString();
    } else {
        ASSERT_TRUE(QTest::qWaitFor([] { return shownNote() != nullptr; }, 2000))
            << "no note for " << c.typed.toStdString();
        EXPECT_EQ(shownNote()->text(), c.note);
    }
    EXPECT_EQ(refusal::beepCount(), beeps) << "nothing is refused";
    EXPECT_EQ(form->Memo1->toPlainText(), c.typed);

    const AuthoredQuestion q(c.typed, {QStringLiteral("a"), QStringLiteral("b")}, {0, 1});
    typeInto(form->SpinEdit1, QStringLiteral("2"));
    click(form->BitBtn1);
    enterOptions(q, false);
    const filemodel::Question written{filemodel::typedLines(c.typed), {}, q.options, q.scores};
    EXPECT_TRUE(filemodel::sameBytes(filebytes::readBytes(file), filemodel::fileBytes({written})));
}

INSTANTIATE_TEST_SUITE_P(
    QuestionLines, MarkerLineTest,
    ::testing::Values(
        MarkerLineCase{"Dot", QStringLiteral("Вопрос\n."),
                       QStringLiteral("Строка «.» совпадает с меткой рисунка") + readsDifferently},
        MarkerLineCase{"DotSlash", QStringLiteral("Вопрос\n\n./"),
                       QStringLiteral("Строка «./» совпадает с меткой рисунка") + readsDifferently},
        MarkerLineCase{"Score", QStringLiteral("Сколько?\n,5"),
                       QStringLiteral("Строка «,5» совпадает со строкой балла") + readsDifferently},
        MarkerLineCase{
            "LastScore", QStringLiteral(".-12"),
            QStringLiteral("Строка «.-12» совпадает со строкой балла") + readsDifferently},
        // Lines a reader takes as text: no note.
        MarkerLineCase{"PlusSign", QStringLiteral(",+1"), {}},
        MarkerLineCase{"LeadingZero", QStringLiteral(".05"), {}},
        MarkerLineCase{"DotAndBlank", QStringLiteral(". "), {}},
        MarkerLineCase{"Sum", QStringLiteral(".5 + .5 = ?"), {}},
        MarkerLineCase{"Sentence", QStringLiteral("Конец."), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A paragraph too long for a line gives the file its lines as the field
// wraps it: a "." that the wrap leaves on a line of its own is noticed too.
TEST_F(WindowTest, AWrappedLineThatIsAMarkerIsNoticed) {
    chooseFile(path(QStringLiteral("wrapped.tst")));
    QString text;
    for (int n = 1; n < 1000 && text.isEmpty(); ++n) {
        form->Memo1->SetText(QString(n, u'a') + QStringLiteral(" ."));
        const QStringList lines = form->Memo1->Lines();
        if (lines.size() > 1 && lines.back() == QStringLiteral(".")) {
            text = form->Memo1->toPlainText();
        }
    }
    ASSERT_FALSE(text.isEmpty()) << "no paragraph wraps to a last line \".\"";
    form->Memo1->Clear();
    QTest::qWait(50);
    ASSERT_EQ(shownNote(), nullptr);
    typeInto(form->Memo1, text);
    ASSERT_TRUE(QTest::qWaitFor([] { return shownNote() != nullptr; }, 2000));
    EXPECT_TRUE(shownNote()->text().startsWith(QStringLiteral("Строка «.»")))
        << shownNote()->text().toStdString();
}

}  // namespace
