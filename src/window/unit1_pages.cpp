// The pages of the wizard: what each one shows, hides, moves and labels.
#include "window/unit1.h"

#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tlabel.h"
#include "platform/tmemo.h"
#include "platform/tpanel.h"
#include "platform/tspinedit.h"

using unit1::optionCount;

namespace {

// The panel's top and the window's outer height on the answers page for n
// options. Two options get a little more room than the rule gives.
int answersPanelTop(int n) { return n == 2 ? 90 : 40 + 24 * n; }
int answersOuterHeight(int n) { return n == 2 ? 164 : 112 + 24 * n; }
}  // namespace

// Hides and empties the components of a question.
void TForm1::clear() {
    CheckBox1->SetChecked(false);
    Button1->Hide();
    for (int k = 1; k <= optionCount; ++k) {
        optionCaption(k)->Hide();
        scoreCaption(k)->Hide();
    }
    Memo1->Hide();
    for (int k = 1; k <= optionCount; ++k) {
        optionText(k)->SetText(QString());
        optionText(k)->Hide();
    }
    // The scores stay for the next question, but not the edits that made them: an undo
    // history that grew with every question would hold more than the file.
    for (int k = 1; k <= optionCount; ++k) {
        optionScore(k)->ClearUndo();
        optionScore(k)->Hide();
    }
    CheckBox1->Hide();
}

void TForm1::startPage() {
    Button1->Show();
    SetClientHeight(90);
    SetOuterWidth(360);
    Label3->SetCaption(QStringLiteral("Выберите вариант сохранения созданых вопросов"));
}

// The question page.
void TForm1::vpr() {
    SetOuterWidth(444);
    SetClientHeight(200);
    Label3->SetCaption(QStringLiteral("Введите вопрос"));
    Memo1->Show();
    Panel1->SetTop(165);
    Panel1->Show();
    Label4->SetTop(120);
    SpinEdit1->SetTop(120);
    SpinEdit1->SetMinValue(2);
    SpinEdit1->SetMaxValue(6);
    SpinEdit1->SetValue(2);
    Label4->SetCaption(QStringLiteral("Укажите количество вариантов ответа к данному вопросу"));
    Label4->Show();
    SpinEdit1->Show();
    CheckBox1->Show();
}

void hidevpr() {
    Form1->Memo1->Hide();
    Form1->Label4->SetCaption(QStringLiteral("вариант 1"));
}

// The answers page for n options, 2 to 6.
void TForm1::answersPage(int n) {
    CheckBox1->Hide();
    SetClientHeight(200);
    Label3->SetCaption(QStringLiteral("Введите варианты ответа и их разбаловку"));
    hidevpr();
    SpinEdit1->SetMinValue(0);
    SpinEdit1->SetValue(0);
    for (int k = 1; k <= n; ++k) {
        const int top = 32 + 24 * (k - 1);
        optionCaption(k)->SetTop(top);
        scoreCaption(k)->SetTop(top);
        optionText(k)->SetTop(top);
        optionScore(k)->SetTop(top);
        optionCaption(k)->Show();
        scoreCaption(k)->Show();
        optionText(k)->Show();
        optionScore(k)->Show();
    }
    BitBtn1->SetCaption(QStringLiteral("Сохранить вопрос"));
    Panel1->SetTop(answersPanelTop(n));
    SetOuterHeight(answersOuterHeight(n));
}
