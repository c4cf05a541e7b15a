#pragma once

#include <QString>
#include <QStringView>

class QXmlStreamReader;
class QXmlStreamWriter;

// The text of OpenDocument paragraphs (<text:p>, <text:h>), as the readers
// and writers of .ods and .odt share it.
namespace formats {

extern const QString odfOffice;
extern const QString odfTable;
extern const QString odfText;

// The text of the paragraph element the reader is at, to its end, with
// OpenDocument's white-space rules: a run of blanks is one space, a blank at
// the start goes, <text:s>, <text:tab> and <text:line-break> are what they
// say. Comments and notes are left out; tracked changes read as accepted,
// since a deletion stands in the document's list of changes and not here.
QString odfParagraphText(QXmlStreamReader& xml);

// The characters appended to text with OpenDocument's white-space rules: a
// run of blanks is one space, none where afterBlank says one stands just
// before; afterBlank is left as the end of text says.
void appendFolded(QString& text, QStringView characters, bool& afterBlank);

// One line of text as a <text:p>, its blanks kept by <text:s> and <text:tab>.
void writeOdfParagraph(QXmlStreamWriter& xml, const QString& line);

}  // namespace formats
