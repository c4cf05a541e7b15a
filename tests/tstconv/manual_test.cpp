// The Russian manual pages say what the English ones say: the same commands
// in the synopsis and the same options, so that neither falls behind.
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Reads each English page and its Russian counterpart from the source tree and compares the sets
// of options and commands that two patterns find in them. A page that can't be opened comes back
// empty, and the test stops there, because two empty pages would agree on everything.
QString page(const char* path) {
    QFile file(QStringLiteral(TSTWRITER_SOURCE_DIR "/") + QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> matches(const QString& text, const QRegularExpression& pattern) {
    // A set drops order and repeats, so the pages may mention an option in different places or a
    // different number of times.
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        found.insert(it.next().captured(1));
    }
    return found;
}

struct Pages {
    const char* english;
    const char* russian;
};

class RussianManual : public ::testing::TestWithParam<Pages> {};

TEST_P(RussianManual, NamesTheSameCommandsAndOptions) {
    const QString english = page(GetParam().english);
    const QString russian = page(GetParam().russian);
    ASSERT_FALSE(english.isEmpty());
    ASSERT_FALSE(russian.isEmpty());
    // The pages write a hyphen as \-, so the pattern takes backslashes too and finds
    // \-\-skip\-duplicates whole.
    static const QRegularExpression option(QStringLiteral("(\\\\-\\\\-[a-z][a-z\\\\-]*)"));
    static const QRegularExpression command(QStringLiteral("^\\.B (tst[a-z]+(?: [a-z]+)?)$"),
                                            QRegularExpression::MultilineOption);
    EXPECT_EQ(matches(russian, option), matches(english, option));
    EXPECT_EQ(matches(russian, command), matches(english, command));
    EXPECT_TRUE(russian.contains(QStringLiteral(".SH ОПИСАНИЕ")));
}

INSTANTIATE_TEST_SUITE_P(Programs, RussianManual,
                         ::testing::Values(Pages{"data/tstconv.1", "data/ru/tstconv.1"},
                                           Pages{"data/tstwriter.1", "data/ru/tstwriter.1"}),
                         [](const auto& info) {
                             // The names follow the order of the pairs above, and a further pair
                             // needs a name of its own here.
                             return std::string(info.index == 0 ? "tstconv" : "tstwriter");
                         });

}  // namespace
