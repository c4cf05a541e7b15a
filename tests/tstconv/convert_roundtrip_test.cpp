// The round trips over the window's own random runs: each run's question file
// (the bytes the window tests prove the window writes) goes to QTI 2.1, Moodle
// XML, GIFT and the spreadsheets and back. Where the report names nothing, the file comes back
// byte for byte; every question the report does not name comes back as it was.
#include "convert_test_support.h"

#include "questionfile/reader.h"
#include "support/random_runs.h"

#include <algorithm>
#include <iterator>

namespace {

struct Target {
    const char* name;
    const char* file;
};

struct SeedRange {
    std::uint32_t first;
    int runs;
};

class RoundTrip : public ::testing::TestWithParam<std::tuple<Target, SeedRange>> {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

// The top score of a question.
qint32 topScore(const questionfile::Question& q) {
    qint32 top = q.options.front().score;
    for (const questionfile::Option& o : q.options) {
        top = std::max(top, o.score);
    }
    return top;
}

TEST_P(RoundTrip, GivesTheQuestionsBack) {
    const auto& [target, range] = GetParam();
    const bool gift = QLatin1String(target.name) == QLatin1String("gift");
    int compared = 0;
    int questions = 0;
    for (int i = 0; i < range.runs && !HasFailure(); ++i) {
        const std::uint32_t seed = range.first + static_cast<std::uint32_t>(i);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const randomruns::RunPlan plan =
            randomruns::RunGenerator(seed, path(QStringLiteral("pics"))).run();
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
        const QString in = path(QStringLiteral("run.tst"));
        converttest::writeFile(in, *bytes);
        const std::vector<questionfile::Question> made =
            questionfile::readQuestionFile(*bytes).questions;
        ASSERT_EQ(made.size(), expected.size());
        questions += static_cast<int>(made.size());

        const QString out = path(QString::fromLatin1(target.file));
        const converttest::Outcome there =
            converttest::runTool({QStringLiteral("--skip"), in, out});
        const std::map<int, bool> reportedThere = converttest::reportedQuestions(there.out);
        std::vector<int> written;  // the numbers of the questions written, in order
        for (int n = 1; n <= static_cast<int>(made.size()); ++n) {
            if (!reportedThere.count(n) || !reportedThere.at(n)) {
                written.push_back(n);
            }
        }
        if (written.empty()) {
            EXPECT_EQ(there.code, 1);
            continue;
        }
        ASSERT_EQ(there.code, 0) << there.err.toStdString();
        // GIFT gives fractions only: the scale on the way back is the top
        // score of the first question written, and only the questions of
        // that top score can come back as they were.
        const qint32 scale =
            gift ? std::max(topScore(made[static_cast<size_t>(written.front() - 1)]), 1) : 1;
        const QString back = path(QStringLiteral("back.tst"));
        QFile::remove(back);
        const converttest::Outcome home =
            converttest::runTool({QStringLiteral("--skip"), QStringLiteral("--scale"),
                                  QString::number(scale), out, back});
        const std::map<int, bool> reportedHome = converttest::reportedQuestions(home.out);
        if (there.out.isEmpty() && home.out.isEmpty() && !gift) {
            EXPECT_EQ(converttest::readFile(back), *bytes) << "nothing reported, so the same bytes";
        }
        std::vector<int> cameBack;  // their places among the written ones
        for (int k = 1; k <= static_cast<int>(written.size()); ++k) {
            if (!reportedHome.count(k) || !reportedHome.at(k)) {
                cameBack.push_back(k);
            }
        }
        if (cameBack.empty()) {
            continue;
        }
        ASSERT_EQ(home.code, 0) << home.err.toStdString();
        const std::vector<questionfile::Question> returned =
            questionfile::readQuestionFile(converttest::readFile(back)).questions;
        ASSERT_EQ(returned.size(), cameBack.size());
        for (size_t j = 0; j < cameBack.size(); ++j) {
            const int n = written[static_cast<size_t>(cameBack[j] - 1)];
            const questionfile::Question& original = made[static_cast<size_t>(n - 1)];
            const bool untouched = !reportedThere.count(n) && !reportedHome.count(cameBack[j]);
            if (untouched && (!gift || topScore(original) == scale)) {
                EXPECT_EQ(returned[j], original) << "question " << n;
                ++compared;
            }
        }
    }
    RecordProperty("questions", questions);
    RecordProperty("compared", compared);
    // Random scores often have no Moodle fraction, and random texts blanks at
    // their ends; a few questions of every range still come back untouched.
    EXPECT_GT(compared, 0) << "no question came back untouched, so nothing was proved";
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RoundTrip,
    ::testing::Combine(::testing::Values(Target{"qti21", "run.zip"}, Target{"moodlexml", "run.xml"},
                                         Target{"gift", "run.gift"}, Target{"xlsx", "run.xlsx"},
                                         Target{"ods", "run.ods"}, Target{"csv", "run.csv"}),
                       ::testing::Values(SeedRange{1000, 40}, SeedRange{2000, 40},
                                         SeedRange{3000, 40}, SeedRange{4000, 40},
                                         SeedRange{5000, 40}, SeedRange{6000, 40},
                                         SeedRange{7000, 40}, SeedRange{8000, 40},
                                         SeedRange{9000, 40}, SeedRange{10000, 40})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "From" +
               std::to_string(std::get<1>(info.param).first);
    });

}  // namespace
