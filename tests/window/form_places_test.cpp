// The layer's tests put loose fields where the form puts its own, in its
// font: the places and the font they take are the form's.
#include "window_fixture.h"

#include "support/form_places.h"

namespace {

TEST_F(WindowTest, TheLayerTestsFieldsStandWhereTheFormPutsItsOwn) {
    QWidget dressed;
    formplaces::dressAsTheForm(dressed);
    EXPECT_EQ(dressed.font(), form->font());
    EXPECT_EQ(form->Memo1->geometry(), formplaces::questionField);
    EXPECT_EQ(form->Edit3->geometry(), formplaces::optionField);
    EXPECT_EQ(form->SpinEdit1->geometry(), formplaces::scoreField);
}

}  // namespace
