// Files of many questions, which the writers make in runs on all cores: the
// file is every question's own file joined, in the questions' order.
#include "tstconv/formats/gift.h"
#include "tstconv/formats/moodlexml.h"

#include <gtest/gtest.h>

namespace {

using formats::Item;

// Questions enough for several runs, with what each writer treats apart: the
// markup of GIFT, a text that goes into CDATA, a picture, partial scores.
std::vector<Item> manyItems() {
    std::vector<Item> items;
    for (int k = 0; k < 700; ++k) {
        Item item;
        item.number = k + 1;
        item.text = k % 7 == 0 ? QStringLiteral("a <b> & {c} ]]> ~d=#:\nвторая строка %1").arg(k)
                               : QStringLiteral("Вопрос %1").arg(k);
        item.defaultGrade = 1 + k % 3;
        item.options = {{QStringLiteral("да"), 1}, {QStringLiteral("%нет"), 0}};
        if (k % 5 == 0) {
            item.options.push_back({QStringLiteral("[наполовину]"), 0.5});
        }
        if (k % 11 == 0) {
            item.pictures.push_back({QStringLiteral("p%1.png").arg(k), QByteArray("\x89PNG", 4)});
        }
        items.push_back(item);
    }
    return items;
}

struct Writer {
    const char* name;
    QByteArray (*write)(const std::vector<Item>&);
    QByteArray head;  // what a file of one question has before the question
    QByteArray tail;  // and after it
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

class ManyQuestions : public testing::TestWithParam<Writer> {};

TEST_P(ManyQuestions, AreEachQuestionsOwnFileJoined) {
    const Writer& writer = GetParam();
    const std::vector<Item> items = manyItems();
    QByteArray expected = writer.head;
    for (const Item& item : items) {
        const QByteArray alone = writer.write({item});
        ASSERT_TRUE(alone.startsWith(writer.head) && alone.endsWith(writer.tail));
        expected += alone.sliced(writer.head.size(),
                                 alone.size() - writer.head.size() - writer.tail.size());
    }
    expected += writer.tail;
    EXPECT_EQ(writer.write(items), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ManyQuestions,
    testing::Values(Writer{"GIFT", formats::writeGift, {}, {}},
                    Writer{"MoodleXml", formats::writeMoodleXml,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>", "\n</quiz>\n"}),
    [](const testing::TestParamInfo<Writer>& info) { return info.param.name; });

}  // namespace
