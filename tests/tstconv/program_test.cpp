// The program itself, as a shell runs it: its translations for the system's
// locale, and its exit codes.
#include "support/file_bytes.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProgramRun {
    int code = -1;
    QString out;
};

ProgramRun runProgram(const QStringList& arguments, const QString& locale) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program sets its own
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TSTCONV_PROGRAM), arguments);
    if (!process.waitForFinished(30000)) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

class ProgramTest : public ::testing::Test {
protected:
    QString file(const QByteArray& bytes) {
        const QString path = folder.filePath(QStringLiteral("quiz.tst"));
        filebytes::writeBytes(path, bytes);
        return path;
    }
    QTemporaryDir folder;
};

struct LocaleCase {
    const char* locale;
    const char* summary;  // of a file with one question and one error
    const char* error;
    const char* exitCodes;  // in --help
};

class Locale : public ProgramTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(Locale, SpeaksTheSystemsLanguage) {
    const LocaleCase& c = GetParam();
    const QString path = file("q\r\n.\r\na\r\n,0\r\nb\r\n.1\n");
    const ProgramRun check =
        runProgram({QStringLiteral("check"), path}, QString::fromUtf8(c.locale));
    EXPECT_EQ(check.code, 1);
    EXPECT_TRUE(check.out.contains(QString::fromUtf8(c.summary))) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QString::fromUtf8(c.error))) << check.out.toStdString();
    const ProgramRun help = runProgram({QStringLiteral("--help")}, QString::fromUtf8(c.locale));
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QString::fromUtf8(c.exitCodes))) << help.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Locale,
    ::testing::Values(LocaleCase{"C.UTF-8", "1 question, 1 error, 0 warnings",
                                 "error: the line ends with LF alone, not CR LF", "Exit codes:"},
                      LocaleCase{"ru_RU.UTF-8", "1 вопрос, 1 ошибка, 0 предупреждений",
                                 "ошибка: строка заканчивается одним LF, а не CR LF",
                                 "Коды выхода:"}),
    [](const auto& info) {
        return std::string(info.param.locale).substr(0, 2) == "ru" ? std::string("Russian")
                                                                   : std::string("C");
    });

// A shell without a session (a root shell, a cron job) has no
// XDG_RUNTIME_DIR: the program says nothing of it, only what it was asked.
TEST_F(ProgramTest, SaysNothingOfTheSessionItRunsIn) {
    const QString path = file("q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TSTCONV_PROGRAM), {QStringLiteral("check"), path});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(process.readAllStandardOutput().contains("1 question, 0 errors"));
}

// Commands that lay no text out start on Qt Core alone: with a platform
// plugin that does not exist they still answer, while a conversion, which
// lays out question text, cannot start.
TEST_F(ProgramTest, StartsWithoutAPlatformWhereNothingIsLaidOut) {
    const QString path = file("q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n");
    const auto runWithoutPlatform = [](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TSTCONV_PROGRAM), arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                   ? process.exitCode()
                   : -1;
    };
    EXPECT_EQ(runWithoutPlatform({QStringLiteral("--version")}), 0);
    EXPECT_EQ(runWithoutPlatform({QStringLiteral("--help")}), 0);
    EXPECT_EQ(runWithoutPlatform({QStringLiteral("check"), path}), 0);
    EXPECT_NE(runWithoutPlatform(
                  {QStringLiteral("convert"), path, folder.filePath(QStringLiteral("quiz.gift"))}),
              0);
}

// Every text of the program and of the reader has its Russian translation:
// lupdate, run on the sources into a copy of the translation file, finds
// nothing new and nothing unfinished.
TEST(Translations, CoverEveryMessage) {
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("tstconv_ru.ts"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(TSTWRITER_SOURCE_DIR "/src/tstconv/translations/tstconv_ru.ts"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.start(
        QStringLiteral(LUPDATE_PROGRAM),
        {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
         QStringLiteral(TSTWRITER_SOURCE_DIR "/src/tstconv"),
         QStringLiteral(TSTWRITER_SOURCE_DIR "/src/questionfile"), QStringLiteral("-ts"), copy});
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const QByteArray text = filebytes::readBytes(copy);
    EXPECT_FALSE(text.contains("type=\"unfinished\"")) << "run lupdate and translate the new texts";
    EXPECT_TRUE(text.contains("<translation>")) << "the file holds translations";
}

}  // namespace
