// Seeded random authoring runs through the window, each file compared byte for
// byte with what the format gives for the questions the author made, and read
// back: to the questions made, or, where the author typed a question line that
// is a marker or a score line, with the error at that line.
#include "support/random_runs.h"
#include "fresh_window.h"
#include "support/file_model.h"

#include "questionfile/reader.h"
#include "tstconv/check.h"

#include <QLocale>
#include <QTextStream>

#include <iconv.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

namespace {

using randomruns::expectedQuestion;
using randomruns::PlannedQuestion;
using randomruns::RunGenerator;
using randomruns::RunPlan;

// What the window is given for a planned question; the scores are typed from
// the plan's texts.
AuthoredQuestion authored(const PlannedQuestion& planned) {
    AuthoredQuestion q{planned.text, planned.options, {}};
    q.tickPicture = planned.tickPicture;
    q.picture = planned.picture;
    return q;
}

// The question as the reader gives it back.
questionfile::Question asRead(const filemodel::Question& q) {
    questionfile::Question read{q.lines, q.picture, {}};
    for (qsizetype k = 0; k < q.options.size(); ++k) {
        read.options.push_back({q.options[k], q.scores[k]});
    }
    return read;
}

// Whether tstconv check passes the file, with what it said otherwise.
::testing::AssertionResult checkPasses(const QString& file) {
    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    const int code = tstconv::runCheck({file}, out, err);
    out.flush();
    err.flush();
    if (code == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "check exits " << code << ":\n" << said.toStdString();
}

struct SeedRange {
    std::uint32_t first;
    int runs;
};

class RandomRunTest : public FreshWindowTest, public ::testing::WithParamInterface<SeedRange> {
protected:
    // Every option's text and score as planned, each field clicked and typed
    // into.
    void fillPlannedOptions(const PlannedQuestion& planned) {
        for (int k = 1; k <= planned.options.size(); ++k) {
            typeInto(form->optionText(k), planned.options.at(k - 1));
            typeInto(form->optionScore(k), planned.scoreTexts.at(k - 1));
        }
    }

    void makeRun(const RunPlan& plan, const QString& file) {
        chooseFile(file);
        for (size_t i = 0; i < plan.questions.size(); ++i) {
            const bool last = i + 1 == plan.questions.size();
            enterQuestion(authored(plan.questions[i]));
            fillPlannedOptions(plan.questions[i]);
            const TModalResult end = plan.lastAnswerNo ? TModalResult::mrNo : TModalResult::mrNone;
            host.answerMessage(last ? end : TModalResult::mrYes);
            click(form->BitBtn1);
        }
    }
};

TEST_P(RandomRunTest, EveryFileHoldsExactlyTheQuestionsMade) {
    const SeedRange range = GetParam();
    int questions = 0;
    int unreadable = 0;  // runs whose files hold a marker line among a question's lines
    for (int i = 0; i < range.runs && !HasFailure(); ++i) {
        const std::uint32_t seed = range.first + static_cast<std::uint32_t>(i);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        if (i > 0) {
            startNewForm();
        }
        const RunPlan plan = RunGenerator(seed, path(QStringLiteral("pics"))).run();
        const QString file = path(QStringLiteral("run%1.tst").arg(seed));
        makeRun(plan, file);

        std::vector<filemodel::Question> expected;
        std::transform(plan.questions.begin(), plan.questions.end(), std::back_inserter(expected),
                       expectedQuestion);
        EXPECT_TRUE(
            filemodel::sameBytes(filebytes::readBytes(file), filemodel::fileBytes(expected)));
        std::vector<questionfile::Question> made;
        std::transform(expected.begin(), expected.end(), std::back_inserter(made), asRead);
        const questionfile::ReadResult back =
            questionfile::readQuestionFile(filebytes::readBytes(file));
        const std::optional<randomruns::MarkerLine> marker = randomruns::firstMarkerLine(expected);
        if (!marker) {
            // The file reads back to exactly the questions made.
            EXPECT_TRUE(back.questions == made) << "the file reads back to other questions";
            EXPECT_FALSE(back.hasErrors());
            EXPECT_TRUE(checkPasses(file));
        } else {
            // A question line "." or "./" or a score line, written as typed: the file
            // cannot read back, and says so at that line; the questions before it read.
            ++unreadable;
            EXPECT_TRUE(
                std::any_of(back.problems.begin(), back.problems.end(),
                            [&](const auto& p) { return p.error && p.line == marker->line; }))
                << "no error at line " << marker->line;
            const auto before = static_cast<qsizetype>(marker->question);
            ASSERT_GE(static_cast<qsizetype>(back.questions.size()), before);
            EXPECT_TRUE(std::equal(made.begin(), made.begin() + before, back.questions.begin()))
                << "the questions before line " << marker->line << " read back as made";
            EXPECT_FALSE(checkPasses(file));
        }
        EXPECT_FALSE(form->isVisible()) << "the window closes once the file is written";
        EXPECT_TRUE(host.scriptUsedUp()) << "every dialog planned was asked for";
        questions += static_cast<int>(plan.questions.size());
    }
    RecordProperty("questions", questions);
    RecordProperty("unreadable", unreadable);
}

// Ten ranges of seeds, so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomRunTest,
                         ::testing::Values(SeedRange{1000, 40}, SeedRange{2000, 40},
                                           SeedRange{3000, 40}, SeedRange{4000, 40},
                                           SeedRange{5000, 40}, SeedRange{6000, 40},
                                           SeedRange{7000, 40}, SeedRange{8000, 40},
                                           SeedRange{9000, 40}, SeedRange{10000, 40}),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param.first);
                         });

// The model's code page table against glibc's converter, byte by byte, so
// that a slip in the table cannot pass for a fault of the program.
TEST(FileModel, TheCodePageTableAgreesWithIconv) {
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t out = 0;
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(&out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
        if (!converted) {
            EXPECT_EQ(b, 0x98) << "only 0x98 has no character";
            continue;
        }
        const std::optional<QByteArray> back = filemodel::windows1251(QString(QChar(out)));
        ASSERT_TRUE(back.has_value()) << "no byte for U+" << std::hex << int(out);
        EXPECT_EQ(static_cast<unsigned char>(back->at(0)), b);
    }
    iconv_close(cd);
}

}  // namespace
