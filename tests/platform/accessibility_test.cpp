/*
 * Checks what a screen reader is told about the components, by asking Qt for their accessible
 * interfaces and reading names, relations, roles and values from those. The base fixture installs
 * the program's interfaces before a test makes its components. One group of tests shares a label
 * between two fields and hides or shows the parts to see the name move; another runs spin fields
 * through a table of limits and typed texts.
 */
#include "platform/accessibility.h"
#include "platform/tedit.h"
#include "platform/tform.h"
#include "platform/tlabel.h"
#include "platform/tpanel.h"
#include "platform/tspinedit.h"

#include "support/scripted_dialog_host.h"

#include <QAccessible>
#include <QAccessibleValueInterface>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace Qt::StringLiterals;

// Qt caches the interface and owns it, so callers must not delete it.
QAccessibleInterface* face(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QWidget* field) { return face(field)->text(QAccessible::Name); }

QStringList labelsOf(QWidget* field) {
    QStringList names;
    for (const auto& [label, relation] : face(field)->relations(QAccessible::Label)) {
        names.append(label->text(QAccessible::Name));
    }
    return names;
}

// The form's own components are made after the program's interfaces are in.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override { accessibility::install(); }
};

// A label that stands for an option's text field, or for the count field
// where the option's field is hidden, as the caption of option 1 does.
class LabelledFields : public AccessibilityTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it is called by hand, and first, to have the
        // interfaces installed before the fields are made.
        AccessibilityTest::SetUp();
        label = new TLabel(&window);
        label->SetCaption(u"вариант 1"_s);
        text = new TEdit(&window);
        count = new TSpinEdit(&window);
        // The order of the list is the order of preference: count gets the label only while text
        // is hidden.
        accessibility::labelFields(label, {text, count}, u"описание"_s);
    }

    // Owns the three components below as their parent. It is never shown itself, so a field counts
    // as shown here unless it was hidden explicitly.
    QWidget window;
    TLabel* label = nullptr;
    TEdit* text = nullptr;
    TSpinEdit* count = nullptr;
};

TEST_F(LabelledFields, NameTheFirstShownFieldByTheCaptionAndRelateThem) {
    EXPECT_EQ(nameOf(text), u"вариант 1"_s);
    EXPECT_EQ(labelsOf(text), QStringList{u"вариант 1"_s});
    EXPECT_EQ(text->accessibleDescription(), u"описание"_s);
    EXPECT_EQ(nameOf(count), QString());
    EXPECT_EQ(labelsOf(count), QStringList());
    EXPECT_EQ(count->accessibleDescription(), QString());
}

TEST_F(LabelledFields, MoveToTheNextFieldWhenTheFirstIsHidden) {
    text->Hide();
    // Changed after labelFields has run: the name has to follow the label's present caption, not
    // the one it had when the fields were tied to it.
    label->SetCaption(u"Укажите количество"_s);
    EXPECT_EQ(nameOf(count), u"Укажите количество"_s);
    EXPECT_EQ(labelsOf(count), QStringList{u"Укажите количество"_s});
    EXPECT_EQ(count->accessibleDescription(), u"описание"_s);
    EXPECT_EQ(nameOf(text), QString());
    EXPECT_EQ(text->accessibleDescription(), QString());
    // Showing the preferred field again takes the label back from count.
    text->Show();
    EXPECT_EQ(labelsOf(text), QStringList{u"Укажите количество"_s});
    EXPECT_EQ(labelsOf(count), QStringList());
}

TEST_F(LabelledFields, StandForNoFieldWhileTheLabelIsHidden) {
    label->Hide();
    EXPECT_EQ(nameOf(text), QString());
    EXPECT_EQ(labelsOf(text), QStringList());
    EXPECT_EQ(text->accessibleDescription(), QString());
    label->Show();
    EXPECT_EQ(nameOf(text), u"вариант 1"_s);
}

// --- The spin field as a screen reader reads it ---

struct SpinCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    qint32 minimum;
    qint32 maximum;
    QString text;
    int value;
    int readMinimum;
    int readMaximum;
};

// GoogleTest finds this overload by the argument's namespace and prints the case by its name
// instead of dumping its bytes.
void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

constexpr int int32Min = std::numeric_limits<qint32>::min();
constexpr int int32Max = std::numeric_limits<qint32>::max();

// Reading does not clamp: 9 typed into a field for 2 to 6 still reads as 9. A text without a
// number, such as a lone plus sign, reads as the minimum, 2. Bounds of 0 and 0 report the whole
// 32-bit range, so -5 is a valid value there.
const SpinCase spinCases[] = {
    {"InRange", 2, 6, u"3"_s, 3, 2, 6},
    {"NoLimit", 0, 0, u"-5"_s, -5, int32Min, int32Max},
    {"TypedBeyondTheRange", 2, 6, u"9"_s, 9, 2, 6},
    {"NoNumberReadsAsTheMinimum", 2, 6, u"+"_s, 2, 2, 6},
};

class SpinFieldAccessible : public AccessibilityTest,
                            public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinFieldAccessible, ReportsValueRangeAndText) {
    const SpinCase& c = GetParam();
    TSpinEdit spin(nullptr);
    spin.SetMinValue(c.minimum);
    spin.SetMaxValue(c.maximum);
    spin.SetText(c.text);
    QAccessibleInterface* spinFace = face(&spin);
    EXPECT_EQ(spinFace->role(), QAccessible::SpinBox);
    QAccessibleValueInterface* value = spinFace->valueInterface();
    // An assertion rather than an expectation, so the test ends here instead of dereferencing null
    // below.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), c.value);
    EXPECT_EQ(value->minimumValue().toInt(), c.readMinimum);
    EXPECT_EQ(value->maximumValue().toInt(), c.readMaximum);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);
    EXPECT_EQ(spinFace->text(QAccessible::Value), c.text);
    QAccessibleTextInterface* text = spinFace->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), c.text.size());
    EXPECT_EQ(text->text(0, text->characterCount()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, SpinFieldAccessible, ::testing::ValuesIn(spinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike typed text, a value set through the interface is clamped: 9 becomes 6, and the field's
// text changes with it.
TEST_F(AccessibilityTest, ASpinValueSetByAScreenReaderKeepsToTheRange) {
    TSpinEdit spin(nullptr);
    spin.SetMinValue(2);
    spin.SetMaxValue(6);
    face(&spin)->valueInterface()->setCurrentValue(9);
    EXPECT_EQ(spin.Text(), u"6"_s);
}

TEST_F(AccessibilityTest, TheFormIsAFrameAndItsPanelAPane) {
    // Declared before the form that takes it by reference, so it is destroyed after the form.
    ScriptedDialogHost dialogs;
    TForm form(dialogs);
    auto* panel = new TPanel(&form);
    EXPECT_EQ(face(&form)->role(), QAccessible::Window);
    EXPECT_EQ(face(panel)->role(), QAccessible::Pane);
}

}  // namespace
