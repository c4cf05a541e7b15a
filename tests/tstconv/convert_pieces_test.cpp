// A large question file read in pieces on all cores: where it is, its
// questions are those of the file read whole, in their order; a file with an
// error anywhere, or one whose pieces cannot be shown to begin where records
// begin, is left to be read whole.
#include "convert_test_support.h"

#include "questionfile/reader.h"
#include "tstconv/piecereading.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using converttest::tstBytes;

// The lines of a file of count questions, question i's record made by record(i).
QStringList fileLines(int count, const std::function<QStringList(int)>& record) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines += record(i);
    }
    return lines;
}

QStringList plainRecord(int i) {
    return {QStringLiteral("Вопрос %1, текст подлиннее, чтобы файл был побольше").arg(i),
            QStringLiteral("и вторая его строка"),
            u"."_qs,
            QStringLiteral("ответ один %1").arg(i),
            u",2"_qs,
            QStringLiteral("ответ два"),
            u".0"_qs};
}

enum class Reading { InPieces, Whole, Either };

struct Case {
    const char* name;
    QByteArray bytes;
    Reading reading;  // how it must be read
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> cases() {
    const int count = 4000;  // several hundred KiB: many pieces
    QByteArray broken = tstBytes(fileLines(count, [](int i) {
        QStringList record = plainRecord(i);
        if (i == 2500) {
            record[4] = u",x"_qs;  // no score line
        }
        return record;
    }));
    // Option texts that look like the score lines that end a record: a cut
    // after one of them begins a piece in the middle of a record.
    QByteArray lookalike = tstBytes(fileLines(count, [](int i) {
        QStringList record = plainRecord(i);
        record[3] = u".5"_qs;
        return record;
    }));
    QByteArray pictured = tstBytes(fileLines(count, [](int i) {
        QStringList record = plainRecord(i);
        if (i % 3 == 0) {
            record[2] = u"./"_qs;
            record.insert(3, QStringLiteral("/картинки/%1.bmp").arg(i));
        }
        return record;
    }));
    QByteArray unended = tstBytes(fileLines(count, plainRecord));
    unended.chop(2);
    return {
        {"Plain", tstBytes(fileLines(count, plainRecord)), Reading::InPieces},
        {"Pictured", pictured, Reading::InPieces},
        {"BrokenRecord", broken, Reading::Whole},
        {"OptionsLikeScoreLines", lookalike, Reading::Either},
        {"LastLineUnended", unended, Reading::Whole},
        {"Small", tstBytes(fileLines(20, plainRecord)), Reading::Whole},
    };
}

class PieceReading : public testing::TestWithParam<Case> {};

TEST_P(PieceReading, GivesTheQuestionsOfTheWholeFileOrLeavesItWhole) {
    const Case& c = GetParam();
    const questionfile::ReadResult whole = questionfile::readQuestionFile(c.bytes);
    std::vector<questionfile::Question> questions;
    const bool read = tstconv::readInPieces(
        c.bytes, [&](questionfile::Question&& q) { questions.push_back(std::move(q)); });
    if (c.reading != Reading::Either) {
        EXPECT_EQ(read, c.reading == Reading::InPieces);
    }
    if (read) {
        EXPECT_FALSE(whole.hasErrors());
        ASSERT_EQ(questions.size(), whole.questions.size());
        EXPECT_TRUE(questions == whole.questions);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PieceReading, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
