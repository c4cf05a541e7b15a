// The program in Russian counts the questions not taken with the plural the
// number takes: 1 вопрос не взят, 2 вопроса не взяты, 5 вопросов не взяты.
#include "support/file_bytes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One run of the program: how many questions the input holds, and the piece of UTF-8 text its
// error output must contain.
struct PluralCase {
    int count;
    const char* said;
};

// GoogleTest finds this by argument lookup, so a failure shows the count instead of the struct's
// raw bytes.
void PrintTo(const PluralCase& c, std::ostream* os) { *os << c.count; }

class RussianPlural : public ::testing::TestWithParam<PluralCase> {};

TEST_P(RussianPlural, AgreesWithTheCount) {
    QTemporaryDir folder;
    QByteArray gift;
    // Every question is a short answer one, and none of them is taken, so the number in the
    // message equals count.
    for (int i = 0; i < GetParam().count; ++i) {
        gift += "::S" + QByteArray::number(i) + ":: Short {=answer}\n\n";
    }
    const QString in = folder.filePath(QStringLiteral("a.gift"));
    filebytes::writeBytes(in, gift);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    // LANGUAGE can outrank LC_ALL when the language of messages is chosen, so one inherited from
    // the tester's shell could defeat the Russian setting.
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TSTCONV_PROGRAM),
                  {QStringLiteral("convert"), in, folder.filePath(QStringLiteral("q.tst"))});
    // This is also false when the program could not start, and the exit code below means nothing
    // then.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().said))) << err.toStdString();
}

// 21 takes the singular like 1, so a rule that only tests for a count of one fails here.
INSTANTIATE_TEST_SUITE_P(
    Counts, RussianPlural,
    ::testing::Values(PluralCase{1, "Ничего не записано: 1 вопрос не взят;"},
                      PluralCase{2, "Ничего не записано: 2 вопроса не взяты;"},
                      PluralCase{5, "Ничего не записано: 5 вопросов не взяты;"},
                      PluralCase{21, "Ничего не записано: 21 вопрос не взят;"}),
    [](const auto& info) { return std::to_string(info.param.count); });

}  // namespace
