// The command line's file names: one whose bytes are no UTF-8 (a name in
// Windows-1251 or Latin-1 from an old disk) is found when it names a file,
// and said to be unusable when it names none.
#include "convert_test_support.h"

#include "tstconv/arguments.h"

#include <fcntl.h>
#include <unistd.h>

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
    EXPECT_EQ(line.undecodable.front(), line.arguments.at(3));
    EXPECT_EQ(line.arguments.at(2), u"a.gift"_qs);
}

}  // namespace
