#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>

class QXmlStreamWriter;

// The text of OpenDocument paragraphs (<text:p>, <text:h>), as the readers
// and writers of .ods and .odt share it.
namespace formats {

extern const QString odfOffice;
extern const QString odfTable;
extern const QString odfText;

// The characters appended to text with OpenDocument's white-space rules: a
// run of blanks is one space, none where afterBlank says one stands just
// before; afterBlank is left as the end of text says.
void appendFolded(QString& text, QStringView characters, bool& afterBlank);

// The text of the paragraph element the reader is at, to its end, with
// OpenDocument's white-space rules: a run of blanks is one space, a blank at
// the start goes, <text:s>, <text:tab> and <text:line-break> are what they
// say. Comments and notes are left out; tracked changes read as accepted,
// since a deletion stands in the document's list of changes and not here.
// The reader is Qt's or XmlTokens (xmltokens.h).
template <typename Xml>
QString odfParagraphText(Xml& xml) {
    QString text;
    bool afterBlank = true;  // blanks at the start of the paragraph go
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            appendFolded(text, xml.text(), afterBlank);
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (xml.namespaceUri() == odfText && name == u"s") {
                // How many spaces it stands for; a hostile count is cut short.
                const QStringView count = xml.attributes().value(odfText, QLatin1String("c"));
                text += QString(count.isEmpty() ? 1 : std::clamp(count.toInt(), 1, 1000), u' ');
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == odfText && name == u"tab") {
                text += u'\t';
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == odfText && name == u"line-break") {
                text += u'\n';
                afterBlank = true;
                xml.skipCurrentElement();
            } else if (name == u"annotation" || name == u"note" || name == u"tracked-changes") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

// One line of text as a <text:p>, its blanks kept by <text:s> and <text:tab>.
void writeOdfParagraph(QXmlStreamWriter& xml, const QString& line);

}  // namespace formats
