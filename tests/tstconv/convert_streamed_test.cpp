// GIFT and Moodle XML go to the disk as they are made: nothing is at the path
// until the file is kept, and a file let go leaves nothing, the old file as it was.
#include "convert_test_support.h"

#include "tstconv/streamedoutput.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using converttest::readFile;
using converttest::writeFile;

class StreamedOutput : public testing::TestWithParam<bool> {};

TEST_P(StreamedOutput, IsAtThePathOnlyOnceKept) {
    const bool keep = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"out.gift"_qs);
    writeFile(path, "old");
    QByteArray expected;
    {
        tstconv::StreamedOutput output(path, {});
        for (int k = 0; k < 50; ++k) {
            const QByteArray piece = QByteArray(10000, static_cast<char>('a' + k % 26));
            output.add(piece);
            expected += piece;
        }
        EXPECT_EQ(readFile(path), "old");
        const questionfile::WriteResult result = output.finish(keep);
        EXPECT_EQ(result.ok, keep);
    }
    EXPECT_EQ(readFile(path), keep ? expected : QByteArray("old"));
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, keep ? QStringList({u"out.gift"_qs, u"out.gift~"_qs})
                         : QStringList({u"out.gift"_qs}));
}

INSTANTIATE_TEST_SUITE_P(Files, StreamedOutput, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Kept" : "LetGo";
                         });

}  // namespace
