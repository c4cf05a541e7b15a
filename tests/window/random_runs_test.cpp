// Seeded random authoring runs through the window, each file compared byte for
// byte with what the format gives for the questions the author made.
#include "file_model.h"
#include "fresh_window.h"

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

constexpr qint32 int32Min = std::numeric_limits<qint32>::min();
constexpr qint32 int32Max = std::numeric_limits<qint32>::max();

// Short enough that the question field never wraps a line, whatever its
// characters: then the lines of the file are the lines as typed.
constexpr int longestQuestionLine = 30;

const QString letters = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
    "0123456789 .,;:!?-+=()\"'№%");

// One question as the author plans it: what is typed into its fields, the
// score fields' texts included, which need not be plain numbers.
struct PlannedQuestion {
    AuthoredQuestion typed;  // its scores are unused: the texts below are typed
    QStringList scoreTexts;  // one per option
};

// One run as the author plans it: the questions, and how "another question?"
// is answered after the last one.
struct RunPlan {
    std::vector<PlannedQuestion> questions;
    TModalResult lastAnswer = TModalResult::mrNo;
};

class RunGenerator {
public:
    RunGenerator(std::uint32_t seed, QString pictureFolder)
        : rng_(seed), pictureFolder_(std::move(pictureFolder)) {}

    RunPlan run() {
        RunPlan plan;
        const int count = between(1, 8);
        for (int i = 0; i < count; ++i) {
            plan.questions.push_back(question());
        }
        // Any answer but Yes ends the run: No, or the box closed another way.
        plan.lastAnswer = chance(50) ? TModalResult::mrNo : TModalResult::mrNone;
        return plan;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int percent) { return between(1, 100) <= percent; }

    QString text(int longest) {
        QString made;
        const int length = between(1, longest);
        for (int i = 0; i < length; ++i) {
            made += letters.at(between(0, static_cast<int>(letters.size()) - 1));
        }
        return made;
    }

    QString questionLine() {
        const int kind = between(1, 100);
        if (kind <= 10) {
            return QString();
        }
        if (kind <= 18) {
            return QStringLiteral(".");
        }
        if (kind <= 26) {
            return QStringLiteral("./");
        }
        return text(longestQuestionLine);
    }

    // Lines joined by Enter; now and then Enter after the last one too.
    QString questionText() {
        QStringList lines;
        const int count = between(0, 4);
        for (int i = 0; i < count; ++i) {
            lines << questionLine();
        }
        QString typed = lines.join(QLatin1Char('\n'));
        if (count > 0 && chance(20)) {
            typed += QLatin1Char('\n');
        }
        return typed;
    }

    QString optionText() {
        const int kind = between(1, 100);
        if (kind <= 15) {
            return QString();
        }
        if (kind <= 30) {
            return QStringLiteral(",") + text(20);
        }
        if (kind <= 45) {
            return QStringLiteral(".") + text(20);
        }
        return text(40);
    }

    qint32 anyScore() {
        const int kind = between(1, 100);
        if (kind <= 30) {
            const std::array<qint32, 7> edges{int32Min, int32Min + 1, -1,      0,
                                              1,        int32Max - 1, int32Max};
            return edges.at(static_cast<size_t>(between(0, static_cast<int>(edges.size()) - 1)));
        }
        if (kind <= 60) {
            return between(-100, 100);
        }
        return std::uniform_int_distribution<qint32>(int32Min, int32Max)(rng_);
    }

    // Option 1's field takes 0 to 6; now and then the author types beyond.
    qint32 firstScore() { return chance(70) ? between(0, 6) : anyScore(); }

    // A score as the author types it: mostly its plain decimal text, now and
    // then with a sign or leading zeros (more of them than any 32-bit number
    // has digits), and now and then a text that is no integer at all.
    QString scoreText(qint32 score) {
        const int kind = between(1, 100);
        const QString digits = QString::number(qAbs(qint64{score}));
        const QString sign = score < 0 ? QStringLiteral("-") : QString();
        if (kind <= 60) {
            return QString::number(score);
        }
        if (kind <= 80) {
            return sign + QString(between(1, 15), u'0') + digits;
        }
        if (kind <= 88) {
            return score < 0 ? QString::number(score) : QStringLiteral("+") + digits;
        }
        const std::array<QString, 8> noIntegers{
            QString(),
            QStringLiteral("-"),
            QStringLiteral("+"),
            QStringLiteral("2147483648"),
            QStringLiteral("-0000000000002147483649"),
            QStringLiteral("99999999999999999999"),
            QStringLiteral("--1"),
            QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5")};
        return noIntegers.at(static_cast<size_t>(between(0, noIntegers.size() - 1)));
    }

    PlannedQuestion question() {
        const int n = between(2, 6);
        QStringList options;
        QStringList scoreTexts;
        for (int k = 1; k <= n; ++k) {
            options << optionText();
            scoreTexts << scoreText(k == 1 ? firstScore() : anyScore());
        }
        AuthoredQuestion q{questionText(), options, {}};
        q.tickPicture = chance(35);
        if (q.tickPicture && chance(70)) {
            const QString name =
                chance(50) ? QStringLiteral("рисунок %1.bmp") : QStringLiteral("pic%1.ico");
            q.picture = pictureFolder_ + QStringLiteral("/") + name.arg(between(1, 99));
        }
        return {q, scoreTexts};
    }

    std::mt19937 rng_;
    QString pictureFolder_;
};

// What the file must hold for a question: a score text that is no integer
// reads as its field's minimum, 0 for every one; the score field of option 1
// puts an integer within 0 to 6 when the focus leaves it.
filemodel::Question expectedQuestion(const PlannedQuestion& planned) {
    const AuthoredQuestion& q = planned.typed;
    filemodel::Question expected;
    expected.lines = filemodel::typedLines(q.text);
    expected.picture = q.tickPicture ? q.picture : QString();
    expected.options = q.options;
    for (const QString& text : planned.scoreTexts) {
        expected.scores << filemodel::integerText(text).value_or(0);
    }
    expected.scores[0] = std::clamp(expected.scores[0], 0, 6);
    return expected;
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
        for (int k = 1; k <= planned.typed.options.size(); ++k) {
            typeInto(form->optionText(k), planned.typed.options.at(k - 1));
            typeInto(form->optionScore(k), planned.scoreTexts.at(k - 1));
        }
    }

    void makeRun(const RunPlan& plan, const QString& file) {
        chooseFile(file);
        for (size_t i = 0; i < plan.questions.size(); ++i) {
            const bool last = i + 1 == plan.questions.size();
            enterQuestion(plan.questions[i].typed);
            fillPlannedOptions(plan.questions[i]);
            host.answerMessage(last ? plan.lastAnswer : TModalResult::mrYes);
            click(form->BitBtn1);
        }
    }
};

TEST_P(RandomRunTest, EveryFileHoldsExactlyTheQuestionsMade) {
    const SeedRange range = GetParam();
    int questions = 0;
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
        // The file reads back to exactly the questions made.
        std::vector<questionfile::Question> made;
        std::transform(expected.begin(), expected.end(), std::back_inserter(made), asRead);
        const questionfile::ReadResult back =
            questionfile::readQuestionFile(filebytes::readBytes(file));
        EXPECT_TRUE(back.questions == made) << "the file reads back to other questions";
        EXPECT_FALSE(back.hasErrors());
        EXPECT_TRUE(checkPasses(file));
        EXPECT_FALSE(form->isVisible()) << "the window closes once the file is written";
        EXPECT_TRUE(host.scriptUsedUp()) << "every dialog planned was asked for";
        questions += static_cast<int>(plan.questions.size());
    }
    RecordProperty("questions", questions);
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
