/*
 * Checks what assistive technology is told about the window's fields, by querying Qt's
 * accessibility interfaces rather than the widgets' own text. Each test brings the window to one
 * page, then compares a field's name with the texts of the labels related to it, so a name without
 * its label relation also fails.
 */
#include "platform/accessibility.h"

#include "window_fixture.h"

#include <QAccessible>

namespace {

using namespace Qt::StringLiterals;

QString nameOf(QWidget* field) {
    return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
}

// Gives an empty list when no label is related to the field.
QStringList labelsOf(QWidget* field) {
    QStringList names;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label)) {
        names.append(label->text(QAccessible::Name));
    }
    return names;
}

// What a screen reader calls each field of the window, page by page.
class AccessibleNamesTest : public WindowTest {
protected:
    void SetUp() override {
        accessibility::install();
        WindowTest::SetUp();
    }
};

TEST_F(AccessibleNamesTest, OnTheQuestionPageTheQuestionAndTheCountFieldsAreNamedByTheirPrompts) {
    chooseFile(path(u"q.tst"_s));
    const QString countPrompt = u"Укажите количество вариантов ответа к данному вопросу"_s;
    EXPECT_EQ(nameOf(form->Memo1), u"Введите вопрос"_s);
    EXPECT_EQ(labelsOf(form->Memo1), QStringList{u"Введите вопрос"_s});
    EXPECT_EQ(nameOf(form->SpinEdit1), countPrompt);
    EXPECT_EQ(labelsOf(form->SpinEdit1), QStringList{countPrompt});
    EXPECT_EQ(form->SpinEdit1->accessibleDescription(), QString());
}

TEST_F(AccessibleNamesTest, OnTheAnswersPageEachOptionsFieldsAreNamedByTheirCaptions) {
    chooseFile(path(u"q.tst"_s));
    // The count typed here sets the loop's upper bound below.
    typeInto(form->SpinEdit1, u"4"_s);
    click(form->BitBtn1);
    for (int k = 1; k <= 4; ++k) {
        const QString option = u"вариант %1"_s.arg(k);
        EXPECT_EQ(nameOf(form->optionText(k)), option) << k;
        EXPECT_EQ(labelsOf(form->optionText(k)), QStringList{option}) << k;
        EXPECT_EQ(nameOf(form->optionScore(k)), u"его балл"_s) << k;
        EXPECT_EQ(labelsOf(form->optionScore(k)), QStringList{u"его балл"_s}) << k;
        // Every score field has the same name, so only the description tells them apart: for k = 3
        // it ends in 3.
        EXPECT_EQ(form->optionScore(k)->accessibleDescription(), u"балл варианта %1"_s.arg(k)) << k;
    }
    // Memo1 had a label on the question page; here that relation must be gone.
    EXPECT_EQ(labelsOf(form->Memo1), QStringList());
}

}  // namespace
