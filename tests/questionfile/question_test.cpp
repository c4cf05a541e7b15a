/*
 * Checks that a question in memory becomes the right lines of the file, and that writing raw bytes
 * replaces a file while keeping its old content under the same name with "~" added.
 */
#include "questionfile/question.h"

#include "questionfile/writer.h"
#include "support/file_bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using questionfile::Question;

TEST(RecordLines, GiveTextThenMarkerThenEachOptionWithItsScoreLine) {
    const Question plain{
        {u"How much is two and two?"_s}, {}, {{u"three"_s, 0}, {u"four"_s, 1}, {u"five"_s, 0}}};
    EXPECT_EQ(questionfile::recordLines(plain),
              (QStringList{u"How much is two and two?"_s, u"."_s, u"three"_s, u",0"_s, u"four"_s,
                           u",1"_s, u"five"_s, u".0"_s}));
    // With no text the record starts at the marker; the empty option still takes a line, and ".x"
    // goes in unescaped.
    const Question pictured{{}, u"/home/a/sum.bmp"_s, {{u""_s, -3}, {u".x"_s, 2}}};
    EXPECT_EQ(questionfile::recordLines(pictured),
              (QStringList{u"./"_s, u"/home/a/sum.bmp"_s, u""_s, u",-3"_s, u".x"_s, u".2"_s}));
}

TEST(WriteFileBytes, PutsTheBytesInPlaceAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.gift"_s);
    filebytes::writeBytes(path, "old\n");
    ASSERT_TRUE(questionfile::writeFileBytes(path, "new\n").ok);
    EXPECT_EQ(filebytes::readBytes(path), "new\n");
    EXPECT_EQ(filebytes::readBytes(path + u'~'), "old\n");
    // A folder stands at this path, so the write must fail with a message.
    const questionfile::WriteResult refused = questionfile::writeFileBytes(dir.path(), "x");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(u"Cannot create file"_s)) << refused.error.toStdString();
}

}  // namespace
