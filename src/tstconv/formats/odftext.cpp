#include "odftext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace formats {

const QString odfOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString odfTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString odfText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

void appendFolded(QString& text, QStringView characters, bool& afterBlank) {
    qsizetype i = 0;
    while (i < characters.size()) {
        if (isBlank(characters[i])) {
            if (!afterBlank) {
                text += u' ';
                afterBlank = true;
            }
            ++i;
            continue;
        }
        // A run of characters that are no blank goes in at once.
        qsizetype end = i + 1;
        while (end < characters.size() && !isBlank(characters[end])) {
            ++end;
        }
        text += characters.sliced(i, end - i);
        afterBlank = false;
        i = end;
    }
}

void writeOdfParagraph(QXmlStreamWriter& xml, const QString& line) {
    xml.writeStartElement(odfText, QStringLiteral("p"));
    QString run;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\t') {
            xml.writeCharacters(run);
            run.clear();
            xml.writeEmptyElement(odfText, QStringLiteral("tab"));
            continue;
        }
        // A space that ODF would fold into another, or drop at the start, is
        // written as <text:s>: the first at the start, every one after another.
        const bool folded = c == u' ' && (i == 0 || line.at(i - 1) == u' ');
        if (!folded) {
            run += c;
            continue;
        }
        xml.writeCharacters(run);
        run.clear();
        qsizetype spaces = 1;
        while (i + 1 < line.size() && line.at(i + 1) == u' ') {
            ++spaces;
            ++i;
        }
        xml.writeEmptyElement(odfText, QStringLiteral("s"));
        if (spaces > 1) {
            xml.writeAttribute(odfText, QStringLiteral("c"), QString::number(spaces));
        }
    }
    xml.writeCharacters(run);
    xml.writeEndElement();
}

}  // namespace formats
