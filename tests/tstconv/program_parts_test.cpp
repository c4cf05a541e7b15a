// The program's two parts: the front starts on Qt Core alone, and loads the
// conversion part's library only for the commands that take it. A copy of the
// program in a folder of its own finds no library, or another build's, beside
// it: what needs none still runs, the rest fails and names the library.
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProgramRun {
    int code = -1;  // -1 where it did not end of itself
    QString out;
    QString err;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment englishEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    return environment;
}

// The loader, asked only to list what the program maps at its start.
TEST(ProgramParts, TheProgramStartsOnQtCoreAlone) {
    QProcessEnvironment environment = englishEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    const ProgramRun listing = runProgram(QStringLiteral(TSTCONV_PROGRAM), {}, environment);
    ASSERT_EQ(listing.code, 0) << listing.err.toStdString();
    EXPECT_TRUE(listing.out.contains(QStringLiteral("libQt6Core"))) << listing.out.toStdString();
    EXPECT_FALSE(listing.out.contains(QStringLiteral("libQt6Gui"))) << listing.out.toStdString();
    EXPECT_FALSE(listing.out.contains(QStringLiteral("libzip"))) << listing.out.toStdString();
}

struct CommandCase {
    const char* name;
    QStringList arguments;  // QUIZ stands for a sound question file, OUT for a new file
    bool takesThePart;
};

class WithoutItsLibrary : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TSTCONV_PROGRAM), program));
        filebytes::writeBytes(quiz, "q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n");
    }

    ProgramRun run() {
        QStringList arguments = GetParam().arguments;
        arguments.replaceInStrings(QStringLiteral("QUIZ"), quiz);
        arguments.replaceInStrings(QStringLiteral("OUT"), output);
        return runProgram(program, arguments, englishEnvironment());
    }

    // What a command that takes the part says when it cannot be had.
    void expectRefused(const ProgramRun& refused, const QString& why) {
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.out.toStdString(), "");
        EXPECT_EQ(refused.err.toStdString(),
                  QStringLiteral("The library %1").arg(library).toStdString() + why.toStdString());
        EXPECT_FALSE(QFile::exists(output));
    }

    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("bin/tstconv"));
    // Where the copy looks for it: where the program finds it, from its folder.
    const QString library = QDir::cleanPath(folder.filePath(QStringLiteral("bin/")) +
                                            QFileInfo(QStringLiteral(TSTCONV_PROGRAM))
                                                .dir()
                                                .relativeFilePath(QStringLiteral(TSTCONV_PART)));
    const QString quiz = folder.filePath(QStringLiteral("quiz.tst"));
    const QString output = folder.filePath(QStringLiteral("out.gift"));
};

TEST_P(WithoutItsLibrary, RunsWhatNeedsNoneAndNamesItForTheRest) {
    const ProgramRun ran = run();
    if (!GetParam().takesThePart) {
        EXPECT_EQ(ran.code, 0) << ran.err.toStdString();
        EXPECT_FALSE(ran.out.isEmpty());
        return;
    }
    expectRefused(ran, QStringLiteral(", which this command takes, cannot be loaded: cannot open "
                                      "shared object file: No such file or directory\n"));
}

TEST_P(WithoutItsLibrary, RefusesAnotherBuildsLibrary) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(library).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TSTCONV_OTHER_BUILD_PART), library));
    const ProgramRun ran = run();
    if (!GetParam().takesThePart) {
        EXPECT_EQ(ran.code, 0) << ran.err.toStdString();
        return;
    }
    expectRefused(ran, QStringLiteral(" is of version 0.0.1-other, tstconv of " TSTCONV_VERSION
                                      ": install both from the same package.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WithoutItsLibrary,
    ::testing::Values(
        CommandCase{"version", {QStringLiteral("--version")}, false},
        CommandCase{"help", {QStringLiteral("--help")}, false},
        CommandCase{"check", {QStringLiteral("check"), QStringLiteral("QUIZ")}, false},
        CommandCase{"convert",
                    {QStringLiteral("convert"), QStringLiteral("QUIZ"), QStringLiteral("OUT")},
                    true},
        CommandCase{"merge",
                    {QStringLiteral("merge"), QStringLiteral("QUIZ"), QStringLiteral("-o"),
                     QStringLiteral("OUT")},
                    true},
        CommandCase{"template", {QStringLiteral("template"), QStringLiteral("OUT")}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// libzip and libxlsxwriter (with libcrypto) come with the conversions that
// take them, not with every conversion: the loader, asked to name each file
// it loads, names them only for those.
struct ZipCase {
    const char* name;
    QStringList arguments;  // QUIZ stands for a sound question file, OUT for a new file's folder
    QStringList before;     // a command that makes the input first, if any
    bool loadsZip;
    bool loadsXlsxWriter;
};

class ZipLibraries : public ::testing::TestWithParam<ZipCase> {
protected:
    void SetUp() override {
        filebytes::writeBytes(quiz, "q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n");
        if (!GetParam().before.isEmpty()) {
            const ProgramRun made = runProgram(QStringLiteral(TSTCONV_PROGRAM),
                                               arguments(GetParam().before), englishEnvironment());
            ASSERT_EQ(made.code, 0) << made.err.toStdString();
        }
    }

    QStringList arguments() const { return arguments(GetParam().arguments); }

    QStringList arguments(QStringList arguments) const {
        arguments.replaceInStrings(QStringLiteral("QUIZ"), quiz);
        arguments.replaceInStrings(QStringLiteral("OUT"), folder.path());
        return arguments;
    }

    QTemporaryDir folder;
    const QString quiz = folder.filePath(QStringLiteral("quiz.tst"));
};

TEST_P(ZipLibraries, AreLoadedOnlyByTheConversionsThatTakeThem) {
    QProcessEnvironment environment = englishEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const ProgramRun ran = runProgram(QStringLiteral(TSTCONV_PROGRAM), arguments(), environment);
    ASSERT_EQ(ran.code, 0) << ran.err.toStdString();
    auto loads = [&ran](const char* library) {
        return ran.err.contains(QStringLiteral("file=%1 ").arg(QLatin1String(library)));
    };
    EXPECT_EQ(loads(TSTCONV_LIBZIP), GetParam().loadsZip);
    EXPECT_EQ(loads(TSTCONV_XLSXWRITER), GetParam().loadsXlsxWriter);
    EXPECT_EQ(loads("libcrypto.so.3"), GetParam().loadsZip || GetParam().loadsXlsxWriter);
}

// Where they cannot be loaded, those conversions fail, write nothing and say
// why; the others run as ever. The loader finds a file of no library first.
TEST_P(ZipLibraries, NameTheLibraryThatCannotBeLoaded) {
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("broken")));
    for (const char* library : {TSTCONV_LIBZIP, TSTCONV_XLSXWRITER}) {
        filebytes::writeBytes(folder.filePath(QStringLiteral("broken/") + QLatin1String(library)),
                              "");
    }
    QProcessEnvironment environment = englishEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       folder.filePath(QStringLiteral("broken")));
    const ProgramRun ran = runProgram(QStringLiteral(TSTCONV_PROGRAM), arguments(), environment);
    const QStringList written = QDir(folder.path()).entryList({QStringLiteral("out.*")});
    if (!GetParam().loadsZip && !GetParam().loadsXlsxWriter) {
        EXPECT_EQ(ran.code, 0) << ran.err.toStdString();
        EXPECT_EQ(written.size(), 1);
        return;
    }
    const QString library =
        QLatin1String(GetParam().loadsXlsxWriter ? TSTCONV_XLSXWRITER : TSTCONV_LIBZIP);
    EXPECT_EQ(ran.code, 1);
    EXPECT_TRUE(
        ran.err.contains(QStringLiteral("The library %1, which this command takes, cannot "
                                        "be loaded: %2: file too short\n")
                             .arg(library, folder.filePath(QStringLiteral("broken/") + library))))
        << ran.err.toStdString();
    EXPECT_EQ(written, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ZipLibraries,
    ::testing::Values(
        ZipCase{"gift",
                {QStringLiteral("convert"), QStringLiteral("QUIZ"), QStringLiteral("OUT/out.gift")},
                {},
                false,
                false},
        ZipCase{"moodlexml",
                {QStringLiteral("convert"), QStringLiteral("QUIZ"), QStringLiteral("OUT/out.xml")},
                {},
                false,
                false},
        ZipCase{"qti",
                {QStringLiteral("convert"), QStringLiteral("OUT/in.zip"),
                 QStringLiteral("OUT/out.tst")},
                {QStringLiteral("convert"), QStringLiteral("QUIZ"), QStringLiteral("OUT/in.zip")},
                true,
                false},
        ZipCase{"xlsx",
                {QStringLiteral("convert"), QStringLiteral("QUIZ"), QStringLiteral("OUT/out.xlsx")},
                {},
                false,
                true},
        ZipCase{"template",
                {QStringLiteral("template"), QStringLiteral("OUT/out.xlsx")},
                {},
                false,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
