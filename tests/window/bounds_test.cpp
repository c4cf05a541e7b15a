// tstconv takes into a question file only what the window's fields hold, by
// the fields' own bounds.
#include "platform/tedit.h"
#include "platform/tmemo.h"
#include "tstconv/import.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldBounds, AreTheOnesTstconvKeeps) {
    EXPECT_EQ(tstconv::longestParagraph, TMemo::longestParagraph);
    EXPECT_EQ(tstconv::longestOptionText, TEdit::longestText);
}

}  // namespace
