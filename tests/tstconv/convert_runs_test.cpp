// Files of many questions, which the writers make in runs on all cores: the
// file is every question's own file joined, in the questions' order.
#include "tstconv/formats/gift.h"
#include "tstconv/formats/moodlexml.h"
#include "tstconv/formats/utf8bytes.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>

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

// Most questions are written without a QXmlStreamWriter: their texts are
// still in the bytes it writes, characters, CDATA and its splits alike.
class PlainText : public testing::TestWithParam<const char16_t*> {};

// The <text> element QXmlStreamWriter writes, in CDATA where the text holds
// a character HTML escapes.
QByteArray writersTextElement(const QString& text) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartElement(QStringLiteral("text"));
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return QStringView(u"&\"'<>").contains(c); })) {
        xml.writeCDATA(text);
    } else {
        xml.writeCharacters(text);
    }
    xml.writeEndElement();
    return bytes;
}

TEST_P(PlainText, IsWhatTheXmlWriterWrites) {
    const QString text = QString::fromUtf16(GetParam());
    Item item;
    item.number = 12;
    item.text = text;
    item.defaultGrade = 3;
    item.options = {{text + u'!', 1}, {QStringLiteral("нет"), -1.0 / 3}};
    const QByteArray xml = formats::moodleXmlQuestions({item});
    EXPECT_TRUE(
        xml.contains("\n            " + writersTextElement(text) + "\n        </questiontext>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<answer fraction=\"100\" format=\"plain_text\">\n            " +
                             writersTextElement(text + u'!')))
        << xml.toStdString();
    const formats::Reading back = formats::readMoodleXml(formats::writeMoodleXml({item}));
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_NEAR(back.items[0].options[1].value * 3, -1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainText,
                         testing::Values(u"plain words", u"Кириллица, ёЁ, «кавычки» — №", u"a & b",
                                         u"<b>", u"it's", u"\"quoted\"", u"x ]]> y", u"]]>]]>",
                                         u"]]]>", u"a]]", u"первая строка\nвторая", u"  blanks  "));

// The writers put their texts into the file's bytes themselves: the bytes
// are Qt's UTF-8, a long text's, a surrogate pair's and a lone one's too.
class Utf8Bytes : public testing::TestWithParam<QString> {};

TEST_P(Utf8Bytes, AreTheTextsOwnUtf8) {
    QByteArray out = "before ";
    formats::appendUtf8(out, GetParam());
    EXPECT_EQ(out, "before " + GetParam().toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Bytes,
                         testing::Values(QString(), u"ascii"_qs, u"Кириллица ёЁ №"_qs,
                                         QString::fromUtf16(u"\u007f\u0080\u07ff\u0800\uffff"),
                                         QString(1000, QChar(0x0436)) + u"x"_qs,
                                         u"смайл \U0001F600 ok"_qs,
                                         u"a"_qs + QChar(0xD800) + u"b"_qs,
                                         u"a"_qs + QChar(0xDC00)));

}  // namespace
