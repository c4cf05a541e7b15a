// The pages of the wizard: what each shows, where, and the window's size.
#include "window_fixture.h"

#include "support/fonts.h"

#include <QFontInfo>
#include <QImage>

namespace {

// Pixels of a plainly green colour, as the OK glyph's check mark is drawn.
int greenPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1 for each pixel. Green has to lead both red and blue by
            // more than 60, so (0, 128, 0) counts, while greys and white, whose channels are
            // equal, do not; nor do pixels that are half transparent or fainter.
            count += c.alpha() > 128 && c.green() > c.red() + 60 && c.green() > c.blue() + 60;
        }
    }
    return count;
}

// Checks both ways: a widget in shown must not be hidden, and every other one in all must be. A
// widget that is in shown but missing from all is not checked, so a new component has to be added
// to allComponents() too.
void expectShown(const QList<QWidget*>& shown, const QList<QWidget*>& all) {
    for (QWidget* widget : all) {
        EXPECT_EQ(!widget->isHidden(), shown.contains(widget))
            << widget->metaObject()->className() << " at " << widget->y();
    }
}

class PagesTest : public WindowTest {
protected:
    // Lists all six option rows whatever count a test chooses, so that a row left showing from the
    // form definition or an earlier page is noticed.
    QList<QWidget*> allComponents() const {
        QList<QWidget*> all{form->Label3,  form->Panel1,    form->BitBtn1,
                            form->Button1, form->CheckBox1, form->Memo1};
        for (int k = 1; k <= 6; ++k) {
            all << form->optionCaption(k) << form->scoreCaption(k) << form->optionText(k)
                << form->optionScore(k);
        }
        return all;
    }

    // Holds both for the first visit and for the return from the answers page. The caption of
    // BitBtn1 is left to the callers, because it differs between the two.
    void expectQuestionPage() {
        EXPECT_EQ(form->OuterWidth(), 444);
        EXPECT_EQ(form->ClientHeight(), 200);
        EXPECT_EQ(form->Label3->Caption(), QStringLiteral("Введите вопрос"));
        EXPECT_EQ(form->Label4->Caption(),
                  QStringLiteral("Укажите количество вариантов ответа к данному вопросу"));
        EXPECT_EQ(form->Label4->Top(), 120);
        EXPECT_EQ(form->SpinEdit1->Top(), 120);
        // Nothing overlaps: the memo ends at 24 + 89 = 113, above the count row at 120, and the
        // check box at 145 + 17 = 162, above this panel.
        EXPECT_EQ(form->Panel1->Top(), 165);
        EXPECT_EQ(form->CheckBox1->geometry(), QRect(304, 145, 125, 17));
        EXPECT_EQ(form->Memo1->geometry(), QRect(8, 24, 417, 89));
        // The answers page gives this same box the range 0 to 6 and the value 0, so on the way
        // back these lines show that range and value are both restored.
        EXPECT_EQ(form->SpinEdit1->MinValue(), 2);
        EXPECT_EQ(form->SpinEdit1->MaxValue(), 6);
        EXPECT_EQ(form->SpinEdit1->Value(), 2);
        EXPECT_FALSE(form->CheckBox1->Checked());
        expectShown({form->Label3, form->Memo1, form->Label4, form->SpinEdit1, form->CheckBox1,
                     form->Panel1, form->BitBtn1},
                    allComponents());
    }
};

TEST_F(PagesTest, TheFormDefinitionPlacesEveryComponent) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Form1"));
    EXPECT_EQ(form->pos(), QPoint(290, 199));
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 280, 441, 41));
    EXPECT_EQ(form->BitBtn1->geometry(), QRect(280, 8, 129, 25));
    // A child's geometry is relative to its parent, so the (280, 8) above is inside the panel and
    // the button moves along with it.
    EXPECT_EQ(form->BitBtn1->parentWidget(), form->Panel1);
    EXPECT_EQ(form->Button1->geometry(), QRect(80, 48, 209, 22));
    EXPECT_EQ(form->Button1->Caption(), QStringLiteral("Создать новый файл вопросов"));
    EXPECT_EQ(form->Button1->font().pixelSize(), 11);
    EXPECT_EQ(form->Memo1->font().pixelSize(), 11);
    // The family the text is drawn in: a free serif for Georgia, one with
    // Arial's metrics for MS Sans Serif, not whatever the system would pick.
    EXPECT_EQ(QFontInfo(form->Button1->font()).family().toStdString(),
              firstInstalled({QStringLiteral("Gelasio"), QStringLiteral("Liberation Serif"),
                              QStringLiteral("DejaVu Serif")})
                  .toStdString());
    for (QWidget* component :
         QList<QWidget*>{form->Memo1, form->Label3, form->Edit3, form->CheckBox1, form->BitBtn1}) {
        // QFontInfo reports the family that was matched, where QFont::family() would give only the
        // one asked for.
        EXPECT_EQ(QFontInfo(component->font()).family().toStdString(),
                  firstInstalled({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans")})
                      .toStdString())
            << component->metaObject()->className();
    }
    EXPECT_EQ(form->CheckBox1->text(), QStringLiteral("  добавить рисунок"));
    // The OK glyph, a green check mark, is drawn on the button.
    EXPECT_GE(greenPixels(form->BitBtn1->grab().toImage()), 12) << "the OK glyph";
    EXPECT_EQ(form->BitBtn1->Caption(), QStringLiteral("Далее"));
    for (int k = 1; k <= 6; ++k) {
        // The rows as designed, before the answers page moves them up: row 6 is at 120 + 24 * 5 =
        // 240 and its text field ends at 261, above the panel at 280.
        const int top = 120 + 24 * (k - 1);
        EXPECT_EQ(form->optionText(k)->geometry(), QRect(64, top, 257, 21)) << k;
        EXPECT_EQ(form->optionScore(k)->geometry(), QRect(376, top, 57, 22)) << k;
        EXPECT_EQ(form->optionCaption(k)->pos(), QPoint(8, top)) << k;
        EXPECT_EQ(form->scoreCaption(k)->pos(), QPoint(328, top)) << k;
        EXPECT_EQ(form->optionCaption(k)->Caption(), QStringLiteral("вариант %1").arg(k));
        EXPECT_EQ(form->scoreCaption(k)->Caption(), QStringLiteral("его балл"));
        // The tab orders checked here do not collide: texts take 1 to 6, Button1 7, CheckBox1 8,
        // scores 9 to 14 and Memo1 15.
        EXPECT_EQ(form->optionText(k)->TabOrder(), k);
        EXPECT_EQ(form->optionScore(k)->TabOrder(), 8 + k);
    }
    EXPECT_EQ(form->Button1->TabOrder(), 7);
    EXPECT_EQ(form->CheckBox1->TabOrder(), 8);
    EXPECT_EQ(form->Memo1->TabOrder(), 15);
    EXPECT_FALSE(form->Panel1->TabStop());
}

TEST_F(PagesTest, TheStartPageShowsThePromptAndTheButton) {
    EXPECT_EQ(form->ClientHeight(), 90);
    EXPECT_EQ(form->OuterWidth(), 360);
    EXPECT_EQ(form->Label3->Caption(),
              QStringLiteral("Выберите вариант сохранения созданых вопросов"));
    // Panel1 and BitBtn1 count as shown because they are not hidden, although they lie outside the
    // 90 pixels of client height.
    expectShown({form->Label3, form->Button1, form->Panel1, form->BitBtn1}, allComponents());
    EXPECT_EQ(form->Panel1->Top(), 280) << "below the client area";
    EXPECT_EQ(form->optionText(1)->Text(), QString());
    EXPECT_EQ(form->Memo1->Lines(), QStringList());
}

TEST_F(PagesTest, TheQuestionPage) {
    chooseFile(path(QStringLiteral("q.tst")));
    expectQuestionPage();
    EXPECT_EQ(form->BitBtn1->Caption(), QStringLiteral("Далее"));
}

// The expected layout for n options, as literals because no single step fits: the panel moves 22
// pixels from 2 options to 3, then 24 for each further one.
struct AnswersCase {
    int n;
    int panelTop;
    int outerHeight;
};

class AnswersPageTest : public PagesTest, public ::testing::WithParamInterface<AnswersCase> {};

TEST_P(AnswersPageTest, LaysOutTheRowsOfNOptionsAndBackToTheQuestionPage) {
    const AnswersCase& c = GetParam();
    chooseFile(path(QStringLiteral("q.tst")));
    // The box already holds 2, so the typed number has to replace that text and not be added to
    // it.
    typeInto(form->SpinEdit1, QString::number(c.n));
    click(form->BitBtn1);

    EXPECT_EQ(form->OuterHeight(), c.outerHeight);
    EXPECT_EQ(form->OuterWidth(), 444);
    EXPECT_EQ(form->Panel1->Top(), c.panelTop);
    EXPECT_EQ(form->Label3->Caption(), QStringLiteral("Введите варианты ответа и их разбаловку"));
    EXPECT_EQ(form->Label4->Caption(), QStringLiteral("вариант 1"));
    EXPECT_EQ(form->BitBtn1->Caption(), QStringLiteral("Сохранить вопрос"));
    // SpinEdit1 held the number of options on the question page; here it takes the score of option
    // 1.
    EXPECT_EQ(form->SpinEdit1->MinValue(), 0);
    EXPECT_EQ(form->SpinEdit1->MaxValue(), 6);
    EXPECT_EQ(form->SpinEdit1->Value(), 0);
    // Memo1, CheckBox1, Button1 and the rows above n are left out, so expectShown fails if one of
    // them is still showing.
    QList<QWidget*> shown{form->Label3, form->Panel1, form->BitBtn1};
    for (int k = 1; k <= c.n; ++k) {
        // With 3 options the last row is at 32 + 24 * 2 = 80 and its text field, 21 high, ends at
        // 101, above the panel at 112.
        const int top = 32 + 24 * (k - 1);
        EXPECT_EQ(form->optionCaption(k)->Top(), top);
        EXPECT_EQ(form->scoreCaption(k)->Top(), top);
        EXPECT_EQ(form->optionText(k)->Top(), top);
        EXPECT_EQ(form->optionScore(k)->Top(), top);
        EXPECT_EQ(form->optionText(k)->Left(), 64);
        shown << form->optionCaption(k) << form->scoreCaption(k) << form->optionText(k)
              << form->optionScore(k);
    }
    expectShown(shown, allComponents());

    // The reply is queued before the click, since the question is asked while the click is being
    // handled. Yes asks for another question, which leads back to the question page.
    host.answerMessage(TModalResult::mrYes);
    click(form->BitBtn1);
    expectQuestionPage();
    EXPECT_EQ(form->BitBtn1->Caption(), QStringLiteral("Сохранить вопрос"))
        << "nothing sets the caption back";
}

INSTANTIATE_TEST_SUITE_P(Counts, AnswersPageTest,
                         ::testing::Values(AnswersCase{2, 90, 164}, AnswersCase{3, 112, 184},
                                           AnswersCase{4, 136, 208}, AnswersCase{5, 160, 232},
                                           AnswersCase{6, 184, 256}),
                         [](const auto& info) { return std::to_string(info.param.n); });

}  // namespace
