// The form definition of Form1: every component with its place, size, text,
// font and tab order, and the wiring of its events.
#include "window/unit1.h"

#include "platform/accessibility.h"
#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tlabel.h"
#include "platform/tmemo.h"
#include "platform/topendialog.h"
#include "platform/tpanel.h"
#include "platform/tspinedit.h"

// Builds the window and ties it to the run. The constructor points Form1 at the new object, resets
// the run state, has defineForm create the components, and then installs the form's own handlers.
// Free functions such as getvar and hidevpr reach the components through Form1, so they need a
// live form. The accessors at the end turn an option number, 1 to 6, into the component for that
// row, which spares callers the uneven component names. The destructor clears Form1 again.
TForm1* Form1 = nullptr;

namespace {

template <class C>
C* place(C* component, int left, int top, int width, int height) {
    component->SetBounds(left, top, width, height);
    return component;
}

TLabel* label(TForm* parent, int left, int top, int width, const QString& caption) {
    auto* created = place(new TLabel(parent), left, top, width, 13);
    created->SetCaption(caption);
    return created;
}

template <class C>
C* windowed(C* component, int left, int top, int width, int height, int tabOrder) {
    place(component, left, top, width, height);
    component->SetTabOrder(tabOrder);
    return component;
}

// Each label names the field it stands for. The page prompt stands for the
// question field; the caption of option 1 is the count prompt on the question
// page, where the option's text field is hidden. The score captions all read
// "его балл", so the option number goes in the description.
void labelFieldsForScreenReaders(TForm1& form) {
    accessibility::labelFields(form.Label3, {form.Memo1});
    accessibility::labelFields(form.Label4, {form.Edit3, form.SpinEdit1});
    // Starts at 2 because Label4, the caption of option 1, is already tied above to both fields it
    // can stand for.
    for (int k = 2; k <= unit1::optionCount; ++k) {
        accessibility::labelFields(form.optionCaption(k), {form.optionText(k)});
    }
    for (int k = 1; k <= unit1::optionCount; ++k) {
        accessibility::labelFields(form.scoreCaption(k), {form.optionScore(k)},
                                   QStringLiteral("балл варианта %1").arg(k));
    }
}

}  // namespace

TForm1::TForm1(DialogHost& dialogs) : TForm(dialogs) {
    Form1 = this;
    // The run state is global and outlives a form, so without this a second form would start with
    // the questions and flags of the run before.
    unit1::resetRunState();
    defineForm();
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    // A false answer keeps the window open, as when the author cancels the question or the choice
    // of another file.
    OnCloseQuery = [this] { return FormCloseQuery(); };
    // After the handler that closed the window has returned.
    OnHide = [this](TObject*) { dropFinishedJournal(); };
}

TForm1::~TForm1() {
    // The run state belongs to the form that was made last. A form that Form1 no longer points to
    // must leave both the journal and the pointer alone.
    if (Form1 == this) {
        dropFinishedJournal();  // the event loop may have ended before it could
        Form1 = nullptr;
    }
}

void TForm1::defineForm() {
    SetCaption(QStringLiteral("Form1"));
    SetPosition(290, 199);
    // Only a first size: startPage and the later pages set their own.
    SetClientSize(436, 320);
    SetFont(QStringLiteral("MS Sans Serif"), 11);

    Label3 = label(this, 8, 8, 104, QString());
    Panel1 = windowed(new TPanel(this), 0, 280, 441, 41, 0);
    // The button is a child of the panel, so its place counts from the panel's corner and the
    // pages move it by setting the panel's top alone.
    BitBtn1 = windowed(new TBitBtn(Panel1), 280, 8, 129, 25, 0);
    BitBtn1->SetCaption(QStringLiteral("Далее"));
    SetDefaultButton(BitBtn1);

    const int rowTops[6] = {120, 144, 168, 192, 216, 240};
    // Addresses of the members, so that the loops below fill the named fields themselves. Index 2,
    // for example, is option 3: Edit5, Label6, Label12 and SpinEdit3, all at top 168, with tab
    // orders 3 for the text and 11 for the score.
    TEdit** edits[6] = {&Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8};
    TLabel** captions[6] = {&Label4, &Label5, &Label6, &Label7, &Label8, &Label9};
    TLabel** scoreCaptions[6] = {&Label10, &Label11, &Label12, &Label13, &Label14, &Label15};
    TSpinEdit** scores[6] = {&SpinEdit1, &SpinEdit2, &SpinEdit3,
                             &SpinEdit4, &SpinEdit5, &SpinEdit6};
    for (int i = 0; i < 6; ++i) {
        *edits[i] = windowed(new TEdit(this), 64, rowTops[i], 257, 21, 1 + i);
        (*edits[i])->SetText(QStringLiteral(" "));
    }
    for (int i = 0; i < 6; ++i) {
        *captions[i] = label(this, 8, rowTops[i], 50, QStringLiteral("вариант %1").arg(i + 1));
    }
    for (int i = 0; i < 6; ++i) {
        *scoreCaptions[i] = label(this, 328, rowTops[i], 44, QStringLiteral("его балл"));
    }

    Button1 = windowed(new TButton(this), 80, 48, 209, 22, 7);
    Button1->SetCaption(QStringLiteral("Создать новый файл вопросов"));
    Button1->SetFont(QStringLiteral("Georgia"), 11);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetTitle(QStringLiteral("Открытие для добавления вопросов"));
    OpenDialog1->SetFilter(QStringLiteral("Тестовые заданя(*.tst)|*.tst"));

    CheckBox1 = windowed(new TCheckBox(this), 304, 145, 125, 17, 8);
    CheckBox1->SetCaption(QStringLiteral("  добавить рисунок"));

    OpenPictureDialog1 = new TOpenPictureDialog(this);

    for (int i = 0; i < 6; ++i) {
        *scores[i] = windowed(new TSpinEdit(this), 376, rowTops[i], 57, 22, 9 + i);
        (*scores[i])->SetMinValue(0);
        (*scores[i])->SetMaxValue(0);
        (*scores[i])->SetValue(0);
    }

    Memo1 = windowed(new TMemo(this), 8, 24, 417, 89, 15);

    // Has to follow the last creation above, since it passes on the component pointers as they are
    // now.
    labelFieldsForScreenReaders(*this);

    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    BitBtn1->OnClick = [this](TObject* sender) { BitBtn1Click(sender); };
}

// The numbers start at 1. With 0 or 7, at() throws std::out_of_range instead of reading beside the
// array.
TLabel* TForm1::optionCaption(int k) const {
    return std::array{Label4, Label5, Label6, Label7, Label8, Label9}.at(k - 1);
}

TLabel* TForm1::scoreCaption(int k) const {
    return std::array{Label10, Label11, Label12, Label13, Label14, Label15}.at(k - 1);
}

TEdit* TForm1::optionText(int k) const {
    return std::array{Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}.at(k - 1);
}

// Option 1's score field is also the count field of the question page. Its count has to be read
// before answersPage sets the value to 0.
TSpinEdit* TForm1::optionScore(int k) const {
    return std::array{SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6}.at(k - 1);
}
