#include "moodlexml.h"

#include "tstconv/formats/gift.h"
#include "tstconv/formats/inparallel.h"
#include "tstconv/formats/text.h"
#include "tstconv/formats/utf8bytes.h"
#include "tstconv/formats/xmlstart.h"

#include <QCoreApplication>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>

namespace formats {
namespace {

// The base64 data of a <file> or an old <image_base64>; nothing when it is
// none or no base64. Line breaks inside it are allowed.
std::optional<QByteArray> base64Data(const QString& text) {
    QByteArray data = text.toLatin1();
    data = data.simplified().replace(' ', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(
        data, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    return decoded.decoded;
}

// A text element's content: its text and the files that go with it.
struct TextContent {
    QString text;
    QString format;
    std::vector<Picture> files;
};

// Reads the elements of one document, refusing what could reach outside it.
class MoodleReader {
public:
    explicit MoodleReader(const QByteArray& bytes) : xml_(bytes) {}

    Reading read() {
        Reading reading;
        if (nextStartElement(xml_) && xml_.name() == u"quiz") {
            while (nextChild()) {
                if (xml_.name() != u"question") {
                    xml_.skipCurrentElement();
                    continue;
                }
                const QString type = xml_.attributes().value(QLatin1String("type")).toString();
                if (type == u"category") {
                    xml_.skipCurrentElement();
                    continue;
                }
                reading.items.push_back(question(type, static_cast<int>(reading.items.size()) + 1));
            }
        } else if (!xml_.hasError()) {
            // Raised on the reader, so that a wrong root goes through the same report, with its
            // line, as malformed XML.
            xml_.raiseError(
                QCoreApplication::translate("convert", "the document is no Moodle XML quiz"));
        }
        if (xml_.hasError()) {
            // The error can come after good questions; these are dropped, so items and an error
            // never come together.
            reading.items.clear();
            reading.error = QCoreApplication::translate("convert", "line %1: %2")
                                .arg(xml_.lineNumber())
                                .arg(xml_.errorString());
        }
        return reading;
    }

private:
    // False at the end of the enclosing element or on an error, which ends the loops built on it.
    // The body of such a loop has to read or skip its child to the end; otherwise the next call
    // would go down into that child.
    bool nextChild() { return !xml_.hasError() && xml_.readNextStartElement(); }

    // The current element's <text> child, trimmed as Moodle does, and its
    // <file> children; a file whose data is none or no base64 is told.
    TextContent textChild(Item& item) {
        TextContent content;
        content.format = xml_.attributes().value(QLatin1String("format")).toString();
        while (nextChild()) {
            if (xml_.name() == u"text") {
                content.text = trimmedAsMoodle(xml_.readElementText());
            } else if (xml_.name() == u"file") {
                const QString name = xml_.attributes().value(QLatin1String("name")).toString();
                const std::optional<QByteArray> data = base64Data(xml_.readElementText());
                if (data) {
                    content.files.push_back({name, *data});
                } else {
                    item.notes << QCoreApplication::translate(
                                      "convert", "the file %1 is left out: its data is no base64")
                                      .arg(name);
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
        return content;
    }

    QString nameChild() {
        QString text;
        while (nextChild()) {
            if (xml_.name() == u"text") {
                text = trimmedAsMoodle(xml_.readElementText());
            } else {
                xml_.skipCurrentElement();
            }
        }
        return text;
    }

    static bool isHtml(QStringView format) { return format == u"html" || format.isEmpty(); }

    static QString plainOf(const TextContent& content) {
        return isHtml(content.format) ? htmlToPlain(content.text) : content.text;
    }

    // The question's pictures: its files that are pictures (another file
    // is told and left out) and the pictures its HTML names otherwise.
    static void takePictures(const TextContent& content, Item& item) {
        for (const Picture& file : content.files) {
            if (isPicture(file.bytes)) {
                item.pictures.push_back(file);
            } else {
                item.notes << QCoreApplication::translate(
                                  "convert", "the file %1 is left out: it is no picture")
                                  .arg(file.name);
            }
        }
        if (!isHtml(content.format)) {
            return;
        }
        const QString pluginFile = QStringLiteral("@@PLUGINFILE@@/");
        for (const QString& source : pictureSources(content.text)) {
            // One of the question's files; one the file lacks is looked for
            // beside it, as GIFT's pictures are.
            const QString name = QUrl::fromPercentEncoding(source.mid(pluginFile.size()).toUtf8());
            if (source.startsWith(pluginFile) &&
                std::any_of(content.files.begin(), content.files.end(),
                            [&](const Picture& file) { return file.name == name; })) {
                continue;
            }
            if (const std::optional<Picture> picture = namedPicture(source, &item.notes)) {
                item.pictures.push_back(*picture);
            }
        }
    }

    // An option of text and pictures: the pictures cannot go with it.
    static void takeOption(const TextContent& content, double fraction, Item& item) {
        const QString text = plainOf(content);
        const bool pictured = !content.files.empty() ||
                              (isHtml(content.format) && !pictureSources(content.text).isEmpty());
        const int number = static_cast<int>(item.options.size()) + 1;
        if (pictured && text.isEmpty()) {
            if (item.refusal.isEmpty()) {
                item.refusal =
                    QCoreApplication::translate(
                        "convert", "option %1 is only a picture, which a question file cannot hold")
                        .arg(number);
            }
        } else if (pictured) {
            item.notes << QCoreApplication::translate("convert",
                                                      "the picture of option %1 is left out")
                              .arg(number);
        }
        item.options.push_back({text, fraction});
    }

    Item question(const QString& type, int number) {
        Item item;
        item.number = number;
        item.place = QString::number(xml_.lineNumber());
        QString oldImage;  // the picture of an old export: <image> and <image_base64>
        std::optional<QByteArray> oldImageData;
        bool oldImageGiven = false;
        while (nextChild()) {
            const QStringView name = xml_.name();
            if (name == u"name") {
                item.name = nameChild();
            } else if (name == u"questiontext") {
                const TextContent content = textChild(item);
                item.text = plainOf(content);
                takePictures(content, item);
            } else if (name == u"defaultgrade") {
                item.defaultGrade = xml_.readElementText().trimmed().toDouble();
            } else if (name == u"answer") {
                const double fraction =
                    xml_.attributes().value(QLatin1String("fraction")).toDouble() / 100;
                takeOption(textChild(item), fraction, item);
            } else if (name == u"image") {
                oldImage = xml_.readElementText().trimmed();
            } else if (name == u"image_base64") {
                oldImageGiven = true;
                oldImageData = base64Data(xml_.readElementText());
            } else {
                xml_.skipCurrentElement();
            }
        }
        takeOldImage(oldImage, oldImageGiven, oldImageData, item);
        if (type == u"truefalse") {
            for (ItemOption& option : item.options) {
                option.text = option.text == u"true"
                                  ? QCoreApplication::translate("convert", "True")
                                  : QCoreApplication::translate("convert", "False");
            }
        } else if (type != u"multichoice") {
            item.refusal =
                QCoreApplication::translate("convert", "a question of the type %1").arg(type);
        } else if (item.refusal.isEmpty()) {
            dropEmptyOptions(item);
        }
        return item;
    }

    // Moodle before 2.0 wrote a question's picture as <image>, its name, and
    // <image_base64>, its data; an <image> alone names a file beside the input.
    static void takeOldImage(const QString& name, bool given, const std::optional<QByteArray>& data,
                             Item& item) {
        if (!given) {
            if (!name.isEmpty()) {
                if (const std::optional<Picture> picture = namedPicture(name, &item.notes)) {
                    item.pictures.push_back(*picture);
                }
            }
            return;
        }
        const QString fileName =
            name.isEmpty() ? QStringLiteral("picture") : name.section(u'/', -1);
        if (!data) {
            item.notes << QCoreApplication::translate(
                              "convert", "the file %1 is left out: its data is no base64")
                              .arg(fileName);
        } else if (!isPicture(*data)) {
            item.notes << QCoreApplication::translate("convert",
                                                      "the file %1 is left out: it is no picture")
                              .arg(fileName);
        } else {
            item.pictures.push_back({fileName, *data});
        }
    }

    // Holds the only position in the document, shared by the methods above; nothing is read twice.
    QXmlStreamReader xml_;
};

bool isHtmlEscaped(QChar c) {
    switch (c.unicode()) {
        case u'&':
        case u'"':
        case u'\'':
        case u'<':
        case u'>':
            return true;
        default:
            return false;
    }
}

// A <text> as Moodle's exporter writes it: in CDATA where it holds a
// character that HTML escapes, since Moodle's reader drops the blanks after
// an entity ("&quot;кавычки&quot; и" comes back as "\"кавычки\"и").
void writeTextElement(QXmlStreamWriter& xml, const QString& text) {
    xml.writeStartElement(QStringLiteral("text"));
    if (std::any_of(text.begin(), text.end(), isHtmlEscaped)) {
        xml.writeCDATA(text);  // which splits a "]]>" of the text in two sections
    } else {
        xml.writeCharacters(text);
    }
    xml.writeEndElement();
}

void writeText(QXmlStreamWriter& xml, const QString& element, const QString& text) {
    xml.writeStartElement(element);
    writeTextElement(xml, text);
    xml.writeEndElement();
}

// The question text as HTML: one paragraph a line, blanks kept, the picture
// after the text.
void writeHtmlText(QXmlStreamWriter& xml, const Item& item) {
    QString html;
    for (const QString& paragraph : item.text.split(QLatin1Char('\n'))) {
        html += QStringLiteral("<p style=\"white-space: pre-wrap;\">") + paragraph.toHtmlEscaped() +
                QStringLiteral("</p>");
    }
    const Picture& picture = item.pictures.front();
    html += QStringLiteral("<p><img src=\"@@PLUGINFILE@@/") + picture.name.toHtmlEscaped() +
            QStringLiteral("\" alt=\"\"></p>");
    xml.writeStartElement(QStringLiteral("questiontext"));
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    writeTextElement(xml, html);
    xml.writeStartElement(QStringLiteral("file"));
    xml.writeAttribute(QStringLiteral("name"), picture.name);
    xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
    xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
    xml.writeCharacters(QString::fromLatin1(picture.bytes.toBase64()));
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeQuestion(QXmlStreamWriter& xml, const Item& item) {
    xml.writeComment(QStringLiteral(" question: %1 ").arg(item.number));
    xml.writeStartElement(QStringLiteral("question"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
    writeText(xml, QStringLiteral("name"), QStringLiteral("Q%1").arg(item.number));
    if (item.pictures.empty()) {
        xml.writeStartElement(QStringLiteral("questiontext"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
        writeTextElement(xml, item.text);
        xml.writeEndElement();
    } else {
        writeHtmlText(xml, item);
    }
    xml.writeTextElement(QStringLiteral("defaultgrade"),
                         QString::number(item.defaultGrade, 'f', 0));
    xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
    xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
    xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
    for (const ItemOption& option : item.options) {
        xml.writeStartElement(QStringLiteral("answer"));
        xml.writeAttribute(QStringLiteral("fraction"),
                           percentText(option.value, item.defaultGrade));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
        writeTextElement(xml, option.text);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Whether QXmlStreamWriter writes text as its own UTF-8, each character as it
// is: no character it escapes or refuses, none beyond the basic plane, and not
// empty. Such a text element is written here, byte for byte the same, and
// without a QString or a writer of its own: a large file has a few hundred
// thousand of them.
bool isPlainText(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || (u >= 0x20 && u < 0x7F) ||
               (u >= 0xA0 && u < 0xFFFE && !c.isSurrogate());
    });
}

// Whether every text of the question is plain and it has no picture: then the
// whole question is written here.
bool isPlainQuestion(const Item& item) {
    return item.pictures.empty() && isPlainText(item.text) &&
           std::all_of(item.options.begin(), item.options.end(),
                       [](const ItemOption& option) { return isPlainText(option.text); });
}

// A plain text's <text> element, as writeTextElement writes it inside a
// question's element.
void appendTextElement(QByteArray& out, QStringView text) {
    out += "\n            <text>";
    if (std::none_of(text.begin(), text.end(), isHtmlEscaped)) {
        appendUtf8(out, text);
    } else {
        // A "]]>" of the text ends one section and begins the next after its "]]".
        out += "<![CDATA[";
        for (qsizetype from = 0;;) {
            const qsizetype end = text.indexOf(u"]]>", from);
            if (end < 0) {
                appendUtf8(out, text.sliced(from));
                break;
            }
            appendUtf8(out, text.sliced(from, end + 2 - from));
            out += "]]><![CDATA[";
            from = end + 2;
        }
        out += "]]>";
    }
    out += "</text>";
}

// A question whose texts are plain, as writeQuestion writes it inside <quiz>.
void appendPlainQuestion(QByteArray& out, const Item& item, PercentTexts& percents) {
    const QByteArray number = QByteArray::number(item.number);
    out += "\n    <!-- question: ";
    out += number;
    out += " -->\n    <question type=\"multichoice\">\n        <name>\n            <text>Q";
    out += number;
    out += "</text>\n        </name>\n        <questiontext format=\"plain_text\">";
    appendTextElement(out, item.text);
    out += "\n        </questiontext>\n        <defaultgrade>";
    out += QByteArray::number(item.defaultGrade, 'f', 0);
    out +=
        "</defaultgrade>\n        <single>true</single>\n        "
        "<shuffleanswers>false</shuffleanswers>\n        "
        "<answernumbering>abc</answernumbering>";
    for (const ItemOption& option : item.options) {
        out += "\n        <answer fraction=\"";
        out += percents.of(option.value, item.defaultGrade);
        out += "\" format=\"plain_text\">";
        appendTextElement(out, option.text);
        out += "\n        </answer>";
    }
    out += "\n    </question>";
}

// Any other question, by a writer of its own inside a <quiz> of its own, which
// is left out.
void appendWrittenQuestion(QByteArray& out, const Item& item) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("quiz"));
    writeQuestion(xml, item);
    const QByteArray quizStart = QByteArrayLiteral("<quiz>");
    out += QByteArrayView(bytes).sliced(bytes.indexOf(quizStart) + quizStart.size());
}

void appendQuestions(QByteArray& out, const Item* begin, const Item* end) {
    // Room for the questions at once: their markup, and their texts at most
    // three bytes a character.
    qsizetype room = out.size();
    for (const Item* item = begin; item != end; ++item) {
        room += 640 + 3 * item->text.size();
        for (const ItemOption& option : item->options) {
            room += 128 + 3 * option.text.size();
        }
    }
    out.reserve(room);
    PercentTexts percents;
    for (const Item* item = begin; item != end; ++item) {
        if (isPlainQuestion(*item)) {
            appendPlainQuestion(out, *item, percents);
        } else {
            appendWrittenQuestion(out, *item);
        }
    }
}

}  // namespace

Reading readMoodleXml(const QByteArray& bytes) {
    if (bytes.size() > maxDocumentBytes) {
        return {{},
                QCoreApplication::translate("convert", "the document is larger than %1 MiB")
                    .arg(maxDocumentBytes >> 20)};
    }
    if (const QString error = documentTypeError(bytes); !error.isEmpty()) {
        return {{}, error};
    }
    return MoodleReader(bytes).read();
}

QByteArray writeMoodleXml(const std::vector<Item>& items) {
    std::vector<QByteArray> runs = moodleXmlRuns(items);
    return joined(runs);
}

QByteArray moodleXmlStart() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>");
}

QByteArray moodleXmlEnd() { return QByteArrayLiteral("\n</quiz>\n"); }

QByteArray moodleXmlQuestions(const std::vector<Item>& items) {
    QByteArray bytes;
    appendQuestions(bytes, items.data(), items.data() + items.size());
    return bytes;
}

std::vector<QByteArray> moodleXmlRuns(const std::vector<Item>& items) {
    if (items.empty()) {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("quiz"));
        xml.writeEndElement();
        xml.writeEndDocument();
        return {bytes};
    }
    // The first run also begins the document and the last one ends it.
    return madeRuns(items.size(), [&](size_t begin, size_t end) {
        QByteArray bytes = begin == 0 ? moodleXmlStart() : QByteArray();
        appendQuestions(bytes, items.data() + begin, items.data() + end);
        if (end == items.size()) {
            bytes += moodleXmlEnd();
        }
        return bytes;
    });
}

}  // namespace formats
