/*
 * Checks the text and title built for a shown exception, and that an Exception gives back its
 * message. The first two tests run a table of UTF-16 input and expected output, each row on its
 * own.
 */
#include "platform/texception.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char16_t* in;
    const char16_t* out;
};

TEST(ExceptionText, AddsAFullStopUnlessTheTextEndsInOneOrBelowIt) {
    const TextCase cases[] = {
        {u"Stream write error", u"Stream write error."},
        {u"Cannot create file \"/x\". No such file or directory",
         u"Cannot create file \"/x\". No such file or directory."},
        {u"Already ends.", u"Already ends."},
        {u"Ends in a blank ", u"Ends in a blank "},  // ' ' sorts below '.'
        {u"Ends in a comma,", u"Ends in a comma,"},
        {u"Ends in a dash-", u"Ends in a dash-"},
        {u"Ends in a bang!", u"Ends in a bang!"},
        {u"Ends in a slash/", u"Ends in a slash/."},  // '/' sorts above '.'
        {u"Кириллица", u"Кириллица."},
        {u"", u""},
    };
    for (const TextCase& c : cases) {
        // The input is streamed so that a failure names the row it came from.
        EXPECT_EQ(exceptionText(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    }
}

TEST(ExceptionTitle, IsTheProgramNameUpToItsFirstFullStopWithTheRestInLowerCase) {
    // The folder goes first, so the dot in "/a.b/" does not count: "My.Prog.exe" is cut at its
    // first dot to "My". The first letter keeps its case, hence "Tstwriter" from "TSTWRITER.EXE".
    const TextCase cases[] = {
        {u"/usr/bin/tstwriter", u"tstwriter"}, {u"/opt/x/TSTWRITER.EXE", u"Tstwriter"},
        {u"/a.b/My.Prog.exe", u"My"},          {u"relative/TstWriter", u"Tstwriter"},
        {u"tstwriter", u"tstwriter"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(exceptionTitle(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    }
}

TEST(Exception, CarriesItsMessage) {
    const Exception error(QStringLiteral("Файл занят"));
    EXPECT_EQ(error.Message(), QStringLiteral("Файл занят"));
    // what() yields the same message as UTF-8 bytes.
    EXPECT_STREQ(error.what(), "Файл занят");
}

}  // namespace
