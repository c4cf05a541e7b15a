/*
 * Checks how a form and its components share the keyboard focus, keys, clicks, closing and sizes,
 * by driving real widgets with simulated input. The focus and key tests run on one small form
 * built afresh for each test, shown and activated before the body starts, because keys and focus
 * queries depend on an active window. Button handlers bump counters on that form, so a test
 * presses a key and then compares the counters, the focused widget and the field texts. Tables of
 * cases repeat one test body over components, click targets and window frames. The size tests use
 * a bare form and feed it frame margins through a callback instead of a real window manager.
 */
#include "platform/refusal.h"
#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/texception.h"
#include "platform/tform.h"
#include "platform/tlabel.h"
#include "platform/tmemo.h"
#include "platform/tpanel.h"
#include "platform/tspinedit.h"

#include "support/gui_helpers.h"
#include "support/scripted_dialog_host.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

namespace {

// A small form with one component of each kind, in the shape of the program's
// window: a panel holding the default button, then fields, buttons, a box.
class SmallForm : public TForm {
public:
    explicit SmallForm(DialogHost& dialogs) : TForm(dialogs) {
        SetClientSize(400, 300);
        panel = new TPanel(this);
        panel->SetBounds(0, 250, 400, 41);
        // Order 0 puts the panel ahead of the edit field at 1, which makes the button inside it
        // the first tab stop of the whole form.
        panel->SetTabOrder(0);
        ok = new TBitBtn(panel);
        ok->SetBounds(280, 8, 100, 25);
        ok->SetCaption(QStringLiteral("Далее"));
        ok->SetTabOrder(0);
        SetDefaultButton(ok);
        edit = add(new TEdit(this), 1, 10);
        button = add(new TButton(this), 2, 40);
        check = add(new TCheckBox(this), 3, 70);
        spin = add(new TSpinEdit(this), 4, 100);
        memo = add(new TMemo(this), 5, 130);
        label = new TLabel(this);
        // The label stands to the right of the column of fields, which ends at x = 210, so a click
        // on it cannot land on a field.
        label->SetBounds(220, 10, 50, 13);
        label->SetCaption(QStringLiteral("подпись"));
        ok->OnClick = [this](QObject*) { ++okPresses; };
        button->OnClick = [this](QObject*) { ++buttonPresses; };
    }

    // Returns the pointer in its own type, so that one line can create, place and store a
    // component. Rows are 22 high with tops 30 apart, and the last ends at y = 152, which leaves
    // the space down to the panel at 250 bare for the background click.
    template <class C>
    C* add(C* component, int order, int top) {
        component->SetBounds(10, top, 200, 22);
        component->SetTabOrder(order);
        return component;
    }

    TPanel* panel;
    TBitBtn* ok;
    TEdit* edit;
    TButton* button;
    TCheckBox* check;
    TSpinEdit* spin;
    TMemo* memo;
    TLabel* label;
    // Counted by the handlers set in the constructor. A test that assigns its own OnClick replaces
    // the counting one, and the counter then stays where it was.
    int okPresses = 0;
    int buttonPresses = 0;
};

class FormTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, which would otherwise report
    // misleading focus errors in a window that never became active.
    void SetUp() override { ASSERT_TRUE(showAndActivate(&form)); }

    QWidget* focused() const { return QApplication::focusWidget(); }

    // Declared before the form, which takes a reference to it on construction: members are built
    // in this order and destroyed in reverse, so the host outlives the form.
    ScriptedDialogHost host;
    SmallForm form{host};
};

TEST_F(FormTest, FirstFocusIsTheFirstTabStopEvenInsideAPanel) { EXPECT_EQ(focused(), form.ok); }

TEST_F(FormTest, TabVisitsShownTabStopsInOrderBothWays) {
    // The default button has the focus at the start, so the list begins with the next stop, and
    // the last Tab wraps round from the memo to the button.
    const QList<QWidget*> forward{form.edit, form.button, form.check,
                                  form.spin, form.memo,   form.ok};
    for (QWidget* expected : forward) {
        typeKey(&form, Qt::Key_Tab);
        EXPECT_EQ(focused(), expected) << expected->metaObject()->className();
    }
    form.button->Hide();
    form.spin->Hide();
    // Backwards from the default button the walk wraps to the memo at order 5, passes over the
    // hidden spin field to the box at 3, then over the hidden button to the edit field at 1.
    typeKey(&form, Qt::Key_Backtab);
    EXPECT_EQ(focused(), form.memo);
    typeKey(&form, Qt::Key_Backtab);
    EXPECT_EQ(focused(), form.check);
    typeKey(&form, Qt::Key_Backtab);
    EXPECT_EQ(focused(), form.edit);
}

TEST_F(FormTest, HidingTheFocusedComponentLeavesNoneFocusedAndTypingGoesNowhere) {
    form.edit->setFocus();
    typeText(&form, QStringLiteral("аб"));
    ASSERT_EQ(form.edit->Text(), QStringLiteral("аб"));
    form.edit->Hide();
    // The form itself holding the focus is how these tests see that no component has it.
    EXPECT_EQ(focused(), &form);
    typeText(&form, QStringLiteral("вг"));
    form.edit->Show();
    EXPECT_EQ(form.edit->Text(), QStringLiteral("аб"));
    EXPECT_EQ(form.memo->Lines(), QStringList());
    // Enter still presses the default button, and Tab starts from the first stop.
    typeKey(&form, Qt::Key_Return);
    EXPECT_EQ(form.okPresses, 1);
    typeKey(&form, Qt::Key_Tab);
    // Going on from the hidden field's place in the order would give the plain button instead.
    EXPECT_EQ(focused(), form.ok);
}

TEST_F(FormTest, AComponentHiddenWhileTheWindowIsInactiveLeavesNoneFocused) {
    form.button->setFocus();
    QWidget dialog;  // the window is inactive behind it, as behind a file dialog
    ASSERT_TRUE(showAndActivate(&dialog));
    // Hidden while another window is active, the button is only the form's remembered focus
    // widget, not the current one. On activation the form must neither give the focus back to it
    // nor pass it to a neighbour.
    form.button->Hide();
    dialog.hide();
    ASSERT_TRUE(showAndActivate(&form));
    EXPECT_EQ(focused(), &form);
    typeKey(&form, Qt::Key_Tab);
    EXPECT_EQ(focused(), form.ok);
}

// One place for the focus when Enter is pressed, with the presses each button should then have
// counted and whether a beep is due.
struct EnterCase {
    const char* where;
    int expectedOk;
    int expectedButton;
    bool beeps;
};

// Enter from the main keyboard and from the keypad, which comes with the
// keypad modifier: the same key wherever Enter counts.
struct EnterKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds these overloads by the argument's type, so they must stay in the same namespace
// as the structs. Without them a failure would print the parameter as raw bytes.
void PrintTo(const EnterKey& key, std::ostream* out) { *out << key.name; }
void PrintTo(const EnterCase& c, std::ostream* out) { *out << "on " << c.where; }

const EnterKey enterKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                              {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}};

class DefaultButtonTest : public FormTest,
                          public ::testing::WithParamInterface<std::tuple<EnterKey, EnterCase>> {
protected:
    // The cases are made before any form exists, so they carry a name that is looked up here in
    // the test's own form. A name not listed gives the form itself, which is how "form" works.
    QWidget* component(const std::string& where) {
        if (where == "edit") {
            return form.edit;
        }
        if (where == "check") {
            return form.check;
        }
        if (where == "spin") {
            return form.spin;
        }
        if (where == "memo") {
            return form.memo;
        }
        if (where == "button") {
            return form.button;
        }
        if (where == "ok") {
            return form.ok;
        }
        return &form;
    }
};

TEST_P(DefaultButtonTest, PressesTheRightButtonOrNone) {
    const auto& [key, c] = GetParam();
    QWidget* target = component(c.where);
    target->setFocus();
    ASSERT_EQ(focused(), target);
    // Only growth is compared, since the count may already be above zero from earlier tests in the
    // same process.
    const int beeps = refusal::beepCount();
    typeKey(&form, key.key, key.modifiers);
    EXPECT_EQ(form.okPresses, c.expectedOk);
    EXPECT_EQ(form.buttonPresses, c.expectedButton);
    EXPECT_EQ(refusal::beepCount() > beeps, c.beeps);
    EXPECT_EQ(focused(), target) << "Enter does not move the focus";
}

// Two keys by seven places make 14 tests. The edit field, the box and the bare form pass Enter to
// the default button, and the plain button presses itself. The spin field refuses it with a beep,
// and the memo keeps it without one.
INSTANTIATE_TEST_SUITE_P(Components, DefaultButtonTest,
                         ::testing::Combine(::testing::ValuesIn(enterKeys),
                                            ::testing::Values(EnterCase{"edit", 1, 0, false},
                                                              EnterCase{"check", 1, 0, false},
                                                              EnterCase{"form", 1, 0, false},
                                                              EnterCase{"ok", 1, 0, false},
                                                              EnterCase{"button", 0, 1, false},
                                                              EnterCase{"spin", 0, 0, true},
                                                              EnterCase{"memo", 0, 0, false})),
                         [](const auto& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the two parts are simply joined: "Return" and
                             // "edit" give "ReturnOnedit".
                             return std::string(std::get<0>(info.param).name) + "On" +
                                    std::get<1>(info.param).where;
                         });

TEST_F(FormTest, KeypadEnterInTheMemoInsertsALineBreak) {
    form.memo->setFocus();
    typeText(&form, QStringLiteral("a"));
    typeKey(&form, Qt::Key_Enter, Qt::KeypadModifier);
    typeText(&form, QStringLiteral("b"));
    EXPECT_EQ(form.memo->Lines(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(form.okPresses, 0);
}

// Things that take no focus, clicked: the focus stays where it was, also
// when no component has it.
struct ClickCase {
    const char* name;
    const char* focus;  // "edit", or "none": the form holds the focus
    const char* clicked;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ClickWithoutFocusTest : public FormTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    QWidget* clicked(const std::string& what) {
        if (what == "label") {
            return form.label;
        }
        if (what == "panel") {
            return form.panel;
        }
        return &form;
    }
};

TEST_P(ClickWithoutFocusTest, LeavesTheFocusWhereItWas) {
    const ClickCase& c = GetParam();
    form.edit->setFocus();
    if (std::string(c.focus) == "none") {
        // Hiding the focused field is what leaves the form itself with the focus.
        form.edit->Hide();
    }
    QWidget* before = focused();
    // The cast gives both branches a common pointer type; SmallForm and TEdit pointers have none
    // that the compiler would pick by itself.
    ASSERT_EQ(before, std::string(c.focus) == "none" ? static_cast<QWidget*>(&form) : form.edit);
    QWidget* target = clicked(c.clicked);
    // The form's background: a place beside every component.
    const QPoint at = target == &form ? QPoint(380, 200) : QPoint(5, 5);
    // Makes sure that the click meets the intended thing and not a neighbour. The label's (5, 5)
    // is (225, 15) on the form, and the panel's is (5, 255), well left of its button. On bare
    // background childAt gives null.
    ASSERT_EQ(form.childAt(target->mapTo(&form, at)), target == &form ? nullptr : target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(focused(), before);
    typeText(&form, QStringLiteral("аб"));
    typeKey(&form, Qt::Key_Return);
    EXPECT_EQ(form.okPresses, 1) << "Enter still reaches the form";
    form.edit->Show();
    // With no component focused the typed letters are dropped, so the field must still be empty
    // once it is shown again.
    EXPECT_EQ(form.edit->Text(), std::string(c.focus) == "none" ? QString() : QStringLiteral("аб"));
}

INSTANTIATE_TEST_SUITE_P(Things, ClickWithoutFocusTest,
                         ::testing::Values(ClickCase{"LabelFromTheField", "edit", "label"},
                                           ClickCase{"PanelFromTheField", "edit", "panel"},
                                           ClickCase{"BackgroundFromTheField", "edit", "form"},
                                           ClickCase{"LabelWithNoneFocused", "none", "label"},
                                           ClickCase{"BackgroundWithNoneFocused", "none", "form"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, EnterInTheMemoInsertsALineBreak) {
    form.memo->setFocus();
    typeText(&form, QStringLiteral("a"));
    typeKey(&form, Qt::Key_Return);
    typeText(&form, QStringLiteral("b"));
    EXPECT_EQ(form.memo->Lines(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(FormTest, SpaceOnTheDefaultButtonPressesIt) {
    typeKey(&form, Qt::Key_Space);
    EXPECT_EQ(form.okPresses, 1);
    EXPECT_EQ(focused(), form.ok);
}

TEST_F(FormTest, EscapeDoesNothing) {
    form.edit->setFocus();
    typeKey(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.okPresses + form.buttonPresses, 0);
}

TEST_F(FormTest, ArrowsOnButtonsAndTheBoxMoveAmongSiblingsTabStopOrNot) {
    form.button->setFocus();
    typeKey(&form, Qt::Key_Right);
    EXPECT_EQ(focused(), form.check);
    typeKey(&form, Qt::Key_Down);
    EXPECT_EQ(focused(), form.spin) << "the spin field is the box's next sibling";
    // The focus is on the spin field by now, so the way back starts again from the box.
    form.check->setFocus();
    typeKey(&form, Qt::Key_Up);
    EXPECT_EQ(focused(), form.button);
    typeKey(&form, Qt::Key_Left);
    EXPECT_EQ(focused(), form.edit);
    // With the field hidden, back from the button is the panel, no tab stop.
    form.edit->Hide();
    form.button->setFocus();
    typeKey(&form, Qt::Key_Left);
    EXPECT_EQ(focused(), form.panel);
    // The default button is the only component of its panel.
    form.ok->setFocus();
    // With no sibling to go to, the arrow comes round to the same button and must not leave the
    // panel.
    typeKey(&form, Qt::Key_Right);
    EXPECT_EQ(focused(), form.ok);
    EXPECT_EQ(form.okPresses + form.buttonPresses, 0);
}

TEST_F(FormTest, PressingTheDefaultButtonTakesASpinValueWithinItsRange) {
    form.spin->SetMinValue(2);
    form.spin->SetMaxValue(6);
    form.spin->SetValue(2);
    qint32 seen = 0;
    form.ok->OnClick = [&](QObject*) { seen = form.spin->Value(); };
    form.spin->setFocus();
    typeKey(&form, Qt::Key_End);
    typeText(&form, QStringLiteral("9"));
    // Typing is not held to the range: a 9 after the 2 makes 29, although the maximum is 6.
    ASSERT_EQ(form.spin->Value(), 29);
    // The click moves the focus out of the spin field, and by the time the handler reads the value
    // it must already be 6.
    QTest::mouseClick(form.ok, Qt::LeftButton);
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(focused(), form.ok);
}

TEST_F(FormTest, AnErrorEscapingAHandlerIsShownByTheDefaultHandler) {
    form.ok->OnClick = [](QObject*) { throw Exception(QStringLiteral("Stream write error")); };
    // The answer has to be in place before the key press, because the message box is asked for
    // while that key is being handled.
    host.answerMessage(TModalResult::mrOk);
    typeKey(&form, Qt::Key_Return);
    ASSERT_EQ(host.messages().size(), 1u);
    const MessageRequest& box = host.messages()[0];
    EXPECT_EQ(box.kind, TMsgDlgType::mtError);
    EXPECT_EQ(box.title, QStringLiteral("tstwriter"));
    // The shown text is the exception's message with a full stop added.
    EXPECT_EQ(box.text, QStringLiteral("Stream write error."));
    EXPECT_EQ(box.buttons, QList<TMsgDlgBtn>{TMsgDlgBtn::mbOK});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormTest, CloseQueryDecidesWhetherTheWindowCloses) {
    int asked = 0;
    bool allow = false;
    // Captured by reference, so the second attempt sees the changed answer. The count of 2 shows
    // that the query is put once for each attempt, refused or not.
    form.OnCloseQuery = [&] {
        ++asked;
        return allow;
    };
    form.close();
    EXPECT_TRUE(form.isVisible());
    allow = true;
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(asked, 2);
}

TEST_F(FormTest, ClosingFromAHandlerEndsTheLoopOnlyAfterTheHandlerReturns) {
    bool stepsAfterCloseRan = false;
    form.ok->OnClick = [&](QObject*) {
        form.Close();
        form.edit->SetText(QStringLiteral("после"));
        stepsAfterCloseRan = form.edit->Text() == QStringLiteral("после");
    };
    // The timer fires only once exec runs, so the click and its Close happen inside the event
    // loop. If Close did not end that loop, exec would not return and the test would hang.
    QTimer::singleShot(0, form.ok, [&] { form.ok->click(); });
    QApplication::exec();
    EXPECT_TRUE(stepsAfterCloseRan);
    EXPECT_FALSE(form.isVisible());
}

// A frame as the window system reports it, and the client sizes that outer
// sizes of 360 by 164 then leave.
struct FrameCase {
    const char* name;
    QMargins reported;  // null: the window system reports none
    int clientWidth;
    int clientHeight;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FormSizeTest : public ::testing::TestWithParam<FrameCase> {
protected:
    ScriptedDialogHost host;
    TForm form{host};
};

TEST_P(FormSizeTest, OuterSizesIncludeTheReportedFrameOrTheDesignOne) {
    const FrameCase& c = GetParam();
    form.SetFrameSource([&] { return c.reported; });
    // Starts from a size that no case expects, so each size checked below must come from the
    // setters that follow.
    form.SetClientSize(436, 320);
    form.SetClientHeight(90);
    EXPECT_EQ(form.ClientHeight(), 90) << "a client size is the frame's no matter";
    // The client gets the outer size less the margins of both sides. For margins of 1, 20, 1 and 1
    // that is 360 - 2 = 358 wide and 164 - 21 = 143 high. With none reported, the design frame
    // takes 8 from the width and 30 from the height, giving 352 and 134. Setting one dimension
    // leaves the other alone.
    form.SetOuterWidth(360);
    EXPECT_EQ(form.ClientWidth(), c.clientWidth);
    EXPECT_EQ(form.ClientHeight(), 90);
    form.SetOuterHeight(164);
    EXPECT_EQ(form.ClientHeight(), c.clientHeight);
    EXPECT_EQ(form.OuterHeight(), 164);
    EXPECT_EQ(form.OuterWidth(), 360);
    // A single border: the author cannot drag the size.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

INSTANTIATE_TEST_SUITE_P(Frames, FormSizeTest,
                         ::testing::Values(FrameCase{"NoneReportedTheDesignFrame", QMargins(), 352,
                                                     134},
                                           FrameCase{"Openbox", QMargins(1, 20, 1, 1), 358, 143},
                                           FrameCase{"Uneven", QMargins(2, 30, 6, 10), 352, 124}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormSize, OuterSizesAreSetAgainOnceTheWindowSystemReportsItsFrame) {
    ScriptedDialogHost host;
    TForm form(host);
    QMargins reported;  // none until the window is shown
    form.SetFrameSource([&] { return reported; });
    form.SetClientSize(436, 90);
    form.SetOuterWidth(360);
    form.SetOuterHeight(164);
    // No frame is reported yet, so the design one counts: 164 - 30 = 134.
    ASSERT_EQ(form.ClientHeight(), 134);
    // Changed before showing, so the form has to work out its client size again from the outer
    // sizes asked for, not keep the 352 by 134 it has.
    reported = QMargins(1, 20, 1, 1);
    ASSERT_TRUE(showAndActivate(&form));
    EXPECT_EQ(form.ClientWidth(), 358);
    EXPECT_EQ(form.ClientHeight(), 143);
    EXPECT_EQ(form.OuterHeight(), 164);
    // A client height stays as it was set whatever the frame.
    form.SetClientHeight(90);
    reported = QMargins(4, 40, 4, 4);
    form.hide();
    // Each dimension keeps to the way it was last set. The width was set as an outer one and
    // follows the new frame, 360 - 8 = 352, while the height was last set as a client one and
    // stays 90, where the old outer height would give 164 - 44 = 120.
    ASSERT_TRUE(showAndActivate(&form));
    EXPECT_EQ(form.ClientHeight(), 90);
    EXPECT_EQ(form.ClientWidth(), 352);
}

}  // namespace
