// The command line's file names: one whose bytes are no UTF-8 (a name in
// Windows-1251 or Latin-1 from an old disk) is found when it names a file,
// and said to be unusable when it names none.
#include "convert_test_support.h"

#include "tstconv/arguments.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct NameCase {
    const char* name;
    QByteArray input;  // the name of the GIFT file's bytes, in the temporary folder
    bool undecodable;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileName, IsFoundWhateverItsBytes) {
    QTemporaryDir folder;
    const QByteArray in = QFile::encodeName(folder.path()) + '/' + GetParam().input;
    // Written through the bytes themselves: Qt's own names are UTF-8.
    const int fd = ::open(in.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "::A:: Q {=a ~b}\n", 16), 16);
    ::close(fd);
    const QByteArray out = QFile::encodeName(folder.filePath(u"q.tst"_qs));
    const char* argv[] = {"tstconv", "convert", in.constData(), out.constData()};
    const tstconv::CommandLine line = tstconv::commandLineOf(4, argv);
    EXPECT_TRUE(line.undecodable.isEmpty());
    EXPECT_EQ(line.arguments.at(2).startsWith(u"/proc/self/fd/"_qs), GetParam().undecodable);
    QString report;
    QTextStream stream(&report);
    EXPECT_EQ(tstconv::run(line.arguments, stream, stream), tstconv::clean) << report.toStdString();
    EXPECT_EQ(converttest::readFile(QFile::decodeName(out)),
              converttest::tstBytes({u"Q"_qs, u"."_qs, u"a"_qs, u",1"_qs, u"b"_qs, u".0"_qs}));
}

INSTANTIATE_TEST_SUITE_P(Names, FileName,
                         ::testing::Values(NameCase{"Utf8", "caf\xC3\xA9.gift", false},
                                           NameCase{"Latin1", "caf\xE9.gift", true},
                                           NameCase{"Windows1251",
                                                    "\xE2\xEE\xEF\xF0\xEE\xF1\xFB.gift", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileName, ThatIsNoUtf8AndNamesNoFileIsUndecodable) {
    const char* argv[] = {"tstconv", "convert", "a.gift", "/nowhere/caf\xE9.tst"};
    const tstconv::CommandLine line = tstconv::commandLineOf(4, argv);
    ASSERT_EQ(line.undecodable.size(), 1);
    EXPECT_EQ(line.undecodable.front(), u"/nowhere/caf\\xE9.tst"_qs);
    EXPECT_EQ(line.arguments.at(2), u"a.gift"_qs);
}

struct ShownCase {
    const char* name;
    QByteArray bytes;
    const char* shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownName : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownName, EscapesWhatIsNoUtf8) {
    EXPECT_EQ(tstconv::shownName(GetParam().bytes), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownName,
    ::testing::Values(ShownCase{"Utf8", "caf\xC3\xA9.gift", "caf\xC3\xA9.gift"},
                      ShownCase{"Latin1", "caf\xE9.gift", "caf\\xE9.gift"},
                      ShownCase{"Control", "a\x1B]0;b.tst", "a\\x1B]0;b.tst"},
                      ShownCase{"Overlong", "\xC0\xAF.tst", "\\xC0\\xAF.tst"},
                      ShownCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                      ShownCase{"Cut", "\xE2\x82", "\\xE2\\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

// The output shows the name for its path under /proc/self/fd, also where a
// write ends inside the path; other paths stay as they are.
TEST(NamedOutput, ShowsTheNameForItsPath) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        tstconv::NamedOutput output(file, {{u"/proc/self/fd/3"_qs, u"caf\\xE9.tst"_qs}});
        output.write("/proc/self/fd/3:1: error\n/proc/se");
        output.write("lf/fd/3: 0 questions; /proc/self/fd/31 /proc/self/fd/");
        output.write("3");
    }
    std::rewind(file);
    char bytes[256] = {};
    const size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    EXPECT_EQ(QByteArray(bytes, static_cast<qsizetype>(read)).toStdString(),
              std::string("caf\\xE9.tst:1: error\ncaf\\xE9.tst: 0 questions; /proc/self/fd/31 "
                          "caf\\xE9.tst"));
}

struct ProgramNameCase {
    const char* name;
    const char* file;     // its bytes as printf(1) writes them
    const char* content;  // as printf writes it
    const char* command;  // the tool's arguments before the file
    const char* after;    // and after it
    const char* shown;    // a part of what the program says
};

void PrintTo(const ProgramNameCase& c, std::ostream* os) { *os << c.name; }

class ProgramName : public ::testing::TestWithParam<ProgramNameCase> {};

// The program as a shell runs it on a name that is no UTF-8: it reads the
// file and names it as the author gave it, never by its path under /proc.
TEST_P(ProgramName, ShowsTheNameGiven) {
    const ProgramNameCase& c = GetParam();
    QTemporaryDir folder;
    QProcess shell;
    shell.setWorkingDirectory(folder.path());
    shell.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral(
                               "name=\"$(printf '%1')\"; printf '%2' > \"$name\"; "
                               "exec \"$0\" %3 \"$name\" %4 2>&1")
                               .arg(QString::fromLatin1(c.file), QString::fromLatin1(c.content),
                                    QString::fromLatin1(c.command), QString::fromLatin1(c.after));
    shell.start(u"/bin/sh"_qs, {u"-c"_qs, script, QStringLiteral(TSTCONV_PROGRAM)});
    ASSERT_TRUE(shell.waitForFinished(30000));
    const QString said = QString::fromUtf8(shell.readAll());
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.shown))) << said.toStdString();
    EXPECT_FALSE(said.contains(u"/proc/"_qs)) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramName,
                         ::testing::Values(ProgramNameCase{"Check", "b\\351d.tst", "x\\r\\n",
                                                           "check", "", "b\\xE9d.tst:1: error"},
                                           ProgramNameCase{"ConvertReport", "caf\\351.gift",
                                                           "::A:: Q {=a ~b}\\n\\n::B:: R {=a ~}\\n",
                                                           "convert", "out.tst",
                                                           "caf\\xE9.gift:3: Question 2"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
