// The conversions' shortcut to the question field's lines gives exactly the
// lines of the field's own layout, around the width where lines wrap.
#include "questionlayout/questionlayout.h"
#include "tstconv/fieldlines.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <random>

namespace {

// The field's own layout, questionlayout::lines, is the reference. What field.text returns is laid
// out again rather than compared with the source text, so it may differ from that text as long as
// the lines agree.
TEST(FieldLines, AgreesWithTheFieldsLayout) {
    const tstconv::FieldLines field;
    const QString letters = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
        "0123456789 .,;:!?-+=()\"'№%—«»WWWШЩЮ   ");
    // The fixed seed draws the same texts on each run with one standard library, so a failure can
    // be repeated.
    std::mt19937 rng(20241224);
    int wrapped = 0;
    std::vector<QString> texts;
    std::vector<QStringList> laidOut;
    for (int i = 0; i < 3000; ++i) {
        // Lengths around a line's worth of characters, and now and then paragraphs.
        const int length = std::uniform_int_distribution<int>(0, 140)(rng);
        QString text;
        for (int k = 0; k < length; ++k) {
            text += letters.at(std::uniform_int_distribution<int>(0, letters.size() - 1)(rng));
            if (std::uniform_int_distribution<int>(0, 60)(rng) == 0) {
                text += u'\n';
            }
        }
        const QStringList expected = questionlayout::lines(text);
        ASSERT_EQ(field.lines(text), expected) << text.toStdString();
        ASSERT_EQ(questionlayout::lines(field.text(expected)), expected) << text.toStdString();
        // A text with two line ends has three paragraphs, so four lines or more mean that at least
        // one of them wrapped.
        wrapped += expected.size() > text.count(u'\n') + 1 ? 1 : 0;
        texts.push_back(text);
        laidOut.push_back(expected);
    }
    EXPECT_GT(wrapped, 300) << "enough texts wrap to test the wrapping";
    // All at once, on every core, each text keeps its own lines.
    ASSERT_EQ(field.linesOfEach(texts), laidOut);
    // Held to the results of field.text in the same order, which ties the batch form to the round
    // trip checked above.
    const std::vector<QString> back = field.textOfEach(laidOut);
    ASSERT_EQ(back.size(), laidOut.size());
    for (size_t i = 0; i < back.size(); ++i) {
        ASSERT_EQ(back[i], field.text(laidOut[i])) << i;
    }
}

TEST(FieldLines, AWrappedParagraphComesBackWholeAndAnEndedLineStaysEnded) {
    const tstconv::FieldLines field;
    const QString paragraph = QStringLiteral(
        "Прочитайте внимательно условие задачи и выберите из приведённых ниже вариантов тот, "
        "который кажется вам единственно верным");
    const QStringList wrapped = questionlayout::lines(paragraph);
    // With a single line the joining below would go untested.
    ASSERT_GT(wrapped.size(), 1);
    EXPECT_EQ(field.text(wrapped), paragraph);
    EXPECT_EQ(field.text({QStringLiteral("Короткая"), QStringLiteral("строка")}),
              QStringLiteral("Короткая\nстрока"));
    EXPECT_EQ(field.text({QString()}), QStringLiteral("\n"));
    // Plain joining would give one line end here; the empty last line needs its own.
    EXPECT_EQ(field.text({QStringLiteral("a"), QString()}), QStringLiteral("a\n\n"));
    // No lines at all give an empty text, unlike the single empty line above, which gives a line
    // end.
    EXPECT_EQ(field.text({}), QString());
}

// The displayed lines of one paragraph in a single layout pass over all of it.
QStringList onePass(const QString& paragraph) {
    const questionlayout::Field field = questionlayout::questionField();
    QTextLayout layout(paragraph, field.font, field.device);
    layout.setTextOption(field.option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(field.width);
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// A long paragraph is laid out a piece at a time, so that one long word takes
// linear time; its lines are those of one pass over the whole.
TEST(FieldLines, ALongParagraphBreaksWhereOnePassBreaksIt) {
    std::mt19937 rng(24);
    const QString letters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюяWil1.,;-()«» ");
    QString mixed;
    for (int k = 0; k < 9000; ++k) {
        // Now and then a run of one letter far longer than a line.
        const int run = std::uniform_int_distribution<int>(0, 400)(rng) == 0 ? 700 : 1;
        mixed += QString(run, letters.at(std::uniform_int_distribution<int>(
                                  0, static_cast<int>(letters.size()) - 1)(rng)));
    }
    for (const QString& paragraph : {QString(5000, QChar(u'Ж')), QString(6001, QChar(u'i')),
                                     QStringLiteral("слово ").repeated(1500), mixed}) {
        const QStringList expected = onePass(paragraph);
        ASSERT_GT(expected.size(), 20);
        EXPECT_EQ(questionlayout::lines(paragraph), expected) << paragraph.left(40).toStdString();
    }
}

}  // namespace
