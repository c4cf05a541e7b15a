// The window's own random runs through the plain-text form: each run's
// question file (the bytes the window tests prove the window writes) goes to
// the text form and back byte for byte, with nothing reported.
#include "convert_test_support.h"

#include "support/random_runs.h"

#include <algorithm>
#include <iterator>

namespace {

class PlainRoundTrip : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(PlainRoundTrip, GivesTheSameBytesBack) {
    const QTemporaryDir folder;
    for (std::uint32_t seed = GetParam(); seed < GetParam() + 50 && !HasFailure(); ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const randomruns::RunPlan plan =
            randomruns::RunGenerator(seed, folder.filePath(QStringLiteral("pics"))).run();
        std::vector<filemodel::Question> expected;
        std::transform(plan.questions.begin(), plan.questions.end(), std::back_inserter(expected),
                       randomruns::expectedQuestion);
        // A question with a line the reader cannot take as question text makes no sound file.
        std::erase_if(expected, [](const filemodel::Question& q) {
            return std::any_of(q.lines.begin(), q.lines.end(), randomruns::isMarkerLine);
        });
        if (expected.empty()) {
            continue;
        }
        const std::optional<QByteArray> bytes = filemodel::fileBytes(expected);
        ASSERT_TRUE(bytes);
        const QString tst = folder.filePath(QStringLiteral("run.tst"));
        const QString txt = folder.filePath(QStringLiteral("run.txt"));
        const QString back = folder.filePath(QStringLiteral("back.tst"));
        converttest::writeFile(tst, *bytes);
        const converttest::Outcome there =
            converttest::runTool({QStringLiteral("--to"), QStringLiteral("text"), tst, txt});
        ASSERT_EQ(there.code, 0) << there.err.toStdString();
        EXPECT_EQ(there.out, QString());
        QFile::remove(back);
        const converttest::Outcome home =
            converttest::runTool({QStringLiteral("--from"), QStringLiteral("text"), txt, back});
        ASSERT_EQ(home.code, 0) << home.err.toStdString() << home.out.toStdString();
        EXPECT_EQ(home.out, QString());
        EXPECT_EQ(converttest::readFile(back), *bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlainRoundTrip,
                         ::testing::Values(1000U, 2000U, 3000U, 4000U, 5000U, 6000U, 7000U, 8000U));

}  // namespace
