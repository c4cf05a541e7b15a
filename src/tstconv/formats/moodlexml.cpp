#include "moodlexml.h"

#include "tstconv/formats/gift.h"
#include "tstconv/formats/text.h"
#include "tstconv/formats/xmlstart.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace formats {
namespace {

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
            xml_.raiseError(
                QCoreApplication::translate("convert", "the document is no Moodle XML quiz"));
        }
        if (xml_.hasError()) {
            reading.items.clear();
            reading.error = QCoreApplication::translate("convert", "line %1: %2")
                                .arg(xml_.lineNumber())
                                .arg(xml_.errorString());
        }
        return reading;
    }

private:
    bool nextChild() { return !xml_.hasError() && xml_.readNextStartElement(); }

    // The text of the current element's <text> child, trimmed as Moodle does.
    QString textChild(std::vector<Picture>* pictures = nullptr) {
        QString text;
        while (nextChild()) {
            if (xml_.name() == u"text") {
                text = trimmedAsMoodle(xml_.readElementText());
            } else if (xml_.name() == u"file" && pictures) {
                const QString name = xml_.attributes().value(QLatin1String("name")).toString();
                const QByteArray data = xml_.readElementText().toLatin1();
                const auto decoded = QByteArray::fromBase64Encoding(
                    data, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
                if (decoded) {
                    pictures->push_back({name, *decoded});
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
        return text;
    }

    static QString plainOf(const QString& text, QStringView format) {
        if (format == u"html" || format.isEmpty()) {
            return htmlToPlain(text);
        }
        return text;
    }

    Item question(const QString& type, int number) {
        Item item;
        item.number = number;
        QString questionFormat;
        while (nextChild()) {
            const QStringView name = xml_.name();
            if (name == u"name") {
                item.name = textChild();
            } else if (name == u"questiontext") {
                const QString format = xml_.attributes().value(QLatin1String("format")).toString();
                item.text = plainOf(textChild(&item.pictures), format);
                questionFormat = format;
            } else if (name == u"defaultgrade") {
                item.defaultGrade = xml_.readElementText().trimmed().toDouble();
            } else if (name == u"answer") {
                const double fraction =
                    xml_.attributes().value(QLatin1String("fraction")).toDouble() / 100;
                const QString format = xml_.attributes().value(QLatin1String("format")).toString();
                item.options.push_back({plainOf(textChild(), format), fraction});
            } else {
                xml_.skipCurrentElement();
            }
        }
        if (type == u"truefalse") {
            for (ItemOption& option : item.options) {
                option.text = option.text == u"true"
                                  ? QCoreApplication::translate("convert", "True")
                                  : QCoreApplication::translate("convert", "False");
            }
        } else if (type != u"multichoice") {
            item.refusal =
                QCoreApplication::translate("convert", "a question of the type %1").arg(type);
        }
        return item;
    }

    QXmlStreamReader xml_;
};

// A <text> as Moodle's exporter writes it: in CDATA where it holds a
// character that HTML escapes, since Moodle's reader drops the blanks after
// an entity ("&quot;кавычки&quot; и" comes back as "\"кавычки\"и").
void writeTextElement(QXmlStreamWriter& xml, const QString& text) {
    xml.writeStartElement(QStringLiteral("text"));
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return QStringView(u"&\"'<>").contains(c); })) {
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

}  // namespace

Reading readMoodleXml(const QByteArray& bytes) {
    if (bytes.size() > maxDocumentBytes) {
        return {{},
                QCoreApplication::translate("convert", "the document is larger than %1 MiB")
                    .arg(maxDocumentBytes >> 20)};
    }
    return MoodleReader(bytes).read();
}

QByteArray writeMoodleXml(const std::vector<Item>& items) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    for (const Item& item : items) {
        writeQuestion(xml, item);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

}  // namespace formats
