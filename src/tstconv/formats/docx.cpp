/*
 * Turns the bytes of a Word package into paragraphs with their runs, marks, list kinds and
 * pictures. Relationships, styles and numbering are gathered first, since the body refers to them
 * by id; they stay unchanged while the body is read. The body is then read in slices, each by a
 * reader of its own, and the slices' paragraphs are joined in order; if a slice fails, Qt's reader
 * takes the whole part again and its result stands. The functions that read an element start at
 * its start tag and leave the reader at its end tag, so a caller must not skip once more after
 * them.
 */
#include "docx.h"

#include "tstconv/formats/opc.h"
#include "tstconv/formats/xmlslices.h"
#include "tstconv/formats/xmlstart.h"
#include "tstconv/formats/xmltokens.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <optional>

namespace formats {
namespace {

// The value of the attribute of that local name, in whatever namespace.
// Each function reads with Qt's reader, or with XmlTokens for a slice.
template <typename Xml>
QString attribute(const Xml& xml, QLatin1String name) {
    for (const auto& a : xml.attributes()) {
        if (a.name() == name) {
            // Copied, because the view into the reader is not to be kept once the reader moves on.
            return a.value().toString();
        }
    }
    return QString();
}

// w:b, w:u and the like are on unless their value turns them off.
template <typename Xml>
bool isOn(const Xml& xml) {
    // A missing attribute gives an empty string, which is none of the "off" values: a bare <w:b/>
    // is on, and w:val="0" is off.
    const QString value = attribute(xml, QLatin1String("val")).toLower();
    return value != u"0" && value != u"false" && value != u"off" && value != u"none";
}

// An unset property means that nothing was said here, which is not the same as false: a run with
// w:b off stays plain inside a bold style, while an unset one takes the style's bold.
struct RunProperties {
    std::optional<bool> bold;
    std::optional<bool> underline;
    std::optional<bool> highlight;
    QString style;
};

// The <w:rPr> the reader is at, to its end.
template <typename Xml>
RunProperties runProperties(Xml& xml) {
    RunProperties properties;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"b") {
            properties.bold = isOn(xml);
        } else if (name == u"u") {
            properties.underline = isOn(xml);
        } else if (name == u"highlight") {
            properties.highlight = isOn(xml);
        } else if (name == u"shd") {
            // LibreOffice writes a character's background as shading.
            const QString fill = attribute(xml, QLatin1String("fill")).toLower();
            // No fill, an automatic one and white are no highlight; "FFFF00" is one. The result is
            // set either way, so a white shading on a run also overrides a highlight from its
            // style.
            properties.highlight = !fill.isEmpty() && fill != u"auto" && fill != u"ffffff";
        } else if (name == u"rStyle") {
            properties.style = attribute(xml, QLatin1String("val"));
        }
        xml.skipCurrentElement();  // and a w:rPrChange, the formatting before a tracked change
    }
    return properties;
}

// Where a paragraph stands in a list: id is the w:numId that listsOf() keys its result by. An
// empty id or "0" means no list.
struct Numbering {
    QString id;
    int level = 0;
};

// The <w:numPr> the reader is at.
template <typename Xml>
Numbering numbering(Xml& xml) {
    Numbering n;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"numId") {
            n.id = attribute(xml, QLatin1String("val"));
        } else if (xml.name() == u"ilvl") {
            // A value that is no number reads as 0, and one out of range is drawn in: "12" becomes
            // 9.
            n.level = std::clamp(attribute(xml, QLatin1String("val")).toInt(), 0, 9);
        }
        xml.skipCurrentElement();
    }
    return n;
}

// A style as it is written, with nothing inherited yet; basedOn is empty where the style has no
// parent.
struct Style {
    RunProperties run;
    std::optional<Numbering> numbering;
    QString basedOn;
};

// The message a user sees has its line from the read of a whole part: when a slice fails,
// readBody() drops the slice's error and reads again.
template <typename Xml>
QString xmlError(const QString& part, const Xml& xml) {
    return QCoreApplication::translate("convert", "%1, line %2: %3")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// Inheritance is left to the lookups, because a style may be based on one that stands later in the
// part. *error is written on failure only, so an earlier error is not cleared by a good read.
std::map<QString, Style> stylesOf(const QByteArray& bytes, const QString& part, QString* error) {
    std::map<QString, Style> styles;
    QXmlStreamReader xml(bytes);
    while (nextStartElement(xml)) {
        if (xml.name() != u"style") {
            continue;
        }
        Style& style = styles[attribute(xml, QLatin1String("styleId"))];
        while (xml.readNextStartElement()) {
            if (xml.name() == u"basedOn") {
                style.basedOn = attribute(xml, QLatin1String("val"));
                xml.skipCurrentElement();
            } else if (xml.name() == u"rPr") {
                // runProperties() has already reached the end of w:rPr; skipping here as the other
                // branches do would lose the rest of the style.
                style.run = runProperties(xml);
            } else if (xml.name() == u"pPr") {
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"numPr") {
                        style.numbering = numbering(xml);
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else {
                // Skipped whole, nested elements included: a table style's w:tblStylePr holds a
                // w:rPr of its own, which must not replace the style's.
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) {
        *error = xmlError(part, xml);
    }
    return styles;
}

// The defaults serve a paragraph whose list or level has no definition: it still counts as
// numbered.
struct ListFormat {
    ListKind kind = ListKind::Numbered;
    Alphabet alphabet = Alphabet::Unknown;
};

// Names are compared in lower case, so "upperLetter" and "russianLower" match. Roman numerals
// count as letters of an unknown alphabet, and whatever is not recognised, "decimal" among it,
// counts as numbers.
ListFormat formatOf(const QString& numFmt, const QString& format) {
    const QString f = numFmt.toLower();
    if (f == u"bullet" || f == u"none") {
        return {ListKind::Bullet, Alphabet::Unknown};
    }
    if (f == u"lowerletter" || f == u"upperletter") {
        return {ListKind::Lettered, Alphabet::Latin};
    }
    if (f.startsWith(QLatin1String("russian"))) {
        return {ListKind::Lettered, Alphabet::Russian};
    }
    if (f.contains(QLatin1String("roman"))) {
        return {ListKind::Lettered, Alphabet::Unknown};
    }
    if (f == u"custom") {
        // Word 2010's own formats name their first numbers: "а, б, в, ...".
        const QChar first = format.isEmpty() ? QChar() : format.at(0).toLower();
        // The range is а to я in lower case: a format "А, Б, В" starts with U+0410, lowered to
        // U+0430, and is Russian. An empty format gives a null character, which fits neither range
        // and ends as numbered, as "01, 02" does.
        if (first >= QChar(0x0430) && first <= QChar(0x044F)) {
            return {ListKind::Lettered, Alphabet::Russian};
        }
        if (first >= u'a' && first <= u'z') {
            return {ListKind::Lettered, Alphabet::Latin};
        }
    }
    return {ListKind::Numbered, Alphabet::Unknown};
}

// The format of every level of every list, by the list's w:numId.
std::map<QString, std::map<int, ListFormat>> listsOf(const QByteArray& bytes, const QString& part,
                                                     QString* error) {
    // Word defines lists in two steps: w:abstractNum holds the formats of the levels, and each
    // w:num gives an id to one of them. Paragraphs name the w:num, so both are collected and
    // joined at the end.
    std::map<QString, std::map<int, ListFormat>> abstract;
    std::map<QString, QString> lists;  // numId: abstractNumId
    QXmlStreamReader xml(bytes);
    while (nextStartElement(xml)) {
        if (xml.name() == u"abstractNum") {
            std::map<int, ListFormat>& levels =
                abstract[attribute(xml, QLatin1String("abstractNumId"))];
            while (xml.readNextStartElement()) {
                if (xml.name() != u"lvl") {
                    xml.skipCurrentElement();
                    continue;
                }
                const int level = attribute(xml, QLatin1String("ilvl")).toInt();
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"numFmt") {
                        levels[level] = formatOf(attribute(xml, QLatin1String("val")),
                                                 attribute(xml, QLatin1String("format")));
                    }
                    // Also needed after w:numFmt, since reading its attributes does not move the
                    // reader past it.
                    xml.skipCurrentElement();
                }
            }
        } else if (xml.name() == u"num") {
            const QString id = attribute(xml, QLatin1String("numId"));
            while (xml.readNextStartElement()) {
                if (xml.name() == u"abstractNumId") {
                    lists[id] = attribute(xml, QLatin1String("val"));
                }
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) {
        *error = xmlError(part, xml);
    }
    std::map<QString, std::map<int, ListFormat>> formats;
    for (const auto& [id, abstractId] : lists) {
        // Joined after the whole part is read, so the order of the two kinds of element does not
        // matter. Several lists may share one definition, and an unknown one gives a list without
        // levels, whose paragraphs fall back to ListFormat's defaults.
        formats[id] = abstract[abstractId];
    }
    return formats;
}

// What the body's paragraphs refer to: pictures, styles and lists.
struct Definitions {
    // By relationship id; the same links lead to the style and numbering parts and to the pictures
    // in the text.
    std::map<QString, Relationship> links;
    std::map<QString, Style> styles;
    std::map<QString, std::map<int, ListFormat>> lists;
};

// The paragraphs of a body, or of a slice of one.
class BodyReader {
public:
    BodyReader(const ZipContents& package, const Definitions& definitions, const QString& part)
        : package_(package), definitions_(definitions), part_(part) {}

    // For one call per reader: the paragraphs are moved out. After an error none are given, so a
    // half-read body cannot pass for a whole one.
    template <typename Xml>
    DocumentReading read(Xml& xml) {
        body(xml);
        DocumentReading reading;
        reading.error = error_;
        if (error_.isEmpty()) {
            reading.paragraphs = std::move(paragraphs_);
        }
        return reading;
    }

private:
    template <typename Xml>
    void body(Xml& xml) {
        // The walk goes down into tables, rows and cells by itself, which is how their paragraphs
        // come in reading order without any code for tables.
        while (nextStartElement(xml)) {
            if (xml.name() == u"p") {
                paragraph(xml);
            } else if (xml.name() == u"AlternateContent") {
                alternate(xml, [&] { paragraph(xml); });
            }
        }
        if (xml.hasError()) {
            error_ = xmlError(part_, xml);
        }
    }

    // mc:AlternateContent: its first choice, never the fallback that repeats it.
    template <typename Xml, typename Take>
    void alternate(Xml& xml, Take take) {
        bool chosen = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"Choice" && !chosen) {
                chosen = true;
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"p") {
                        // take() must read the paragraph to its end tag, because the loop goes on
                        // from there to the next one.
                        take();
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }

    template <typename Xml>
    void paragraph(Xml& xml) {
        Paragraph p;
        // Counted within this reader; for a slice, readBody() adds the paragraphs of the slices
        // before it.
        p.number = static_cast<int>(paragraphs_.size()) + 1;
        QString style;
        std::optional<Numbering> number;
        // Counts the end tags still awaited: the paragraph's own and those of the wrappers entered
        // below. Runs and skipped elements consume their own. For a run inside a hyperlink it goes
        // 1, 2, then 1 at the hyperlink's end and 0 at the paragraph's.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView name = xml.name();
            if (name == u"pPr") {
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"pStyle") {
                        style = attribute(xml, QLatin1String("val"));
                        xml.skipCurrentElement();
                    } else if (xml.name() == u"numPr") {
                        number = numbering(xml);
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else if (name == u"r") {
                // The style is known by now, since w:pPr comes first in a w:p; a run read before
                // it would miss the paragraph style's marks.
                run(xml, style, p);
            } else if (name == u"ins" || name == u"moveTo" || name == u"hyperlink" ||
                       name == u"smartTag" || name == u"sdt" || name == u"sdtContent" ||
                       name == u"fldSimple" || name == u"customXml" || name == u"dir" ||
                       name == u"bdo") {
                ++depth;  // their runs are the paragraph's
            } else {
                xml.skipCurrentElement();  // deletions, comments' ranges, bookmarks
            }
        }
        // The paragraph's own w:numPr wins as a whole. One with the id "0" takes the paragraph out
        // of the list its style would give: the style is not asked, and the check below leaves the
        // kind at None.
        if (!number) {
            number = styleNumbering(style);
        }
        if (number && !number->id.isEmpty() && number->id != u"0") {
            const auto list = definitions_.lists.find(number->id);
            const ListFormat format =
                list == definitions_.lists.end() || !list->second.count(number->level)
                    ? ListFormat{}
                    : list->second.at(number->level);
            p.list = format.kind;
            p.alphabet = format.alphabet;
            p.level = number->level;
        }
        // Empty paragraphs are added too; leaving them out would shift the numbers of all that
        // follow.
        paragraphs_.push_back(std::move(p));
    }

    template <typename Xml>
    void run(Xml& xml, const QString& paragraphStyle, Paragraph& p) {
        RunProperties direct;
        Run run;
        // The lambda is handed itself as self so that it can recurse: the choice of an
        // AlternateContent holds the same elements as a run, and its text, pictures and formatting
        // go to the same run. The depth grows by one with each such level, and followsNesting()
        // decides whether to go on.
        auto content = [&](auto& self, int depth) -> void {
            if (!followsNesting(xml, depth)) {
                return;
            }
            while (xml.readNextStartElement()) {
                const QStringView name = xml.name();
                if (name == u"rPr") {
                    direct = runProperties(xml);
                } else if (name == u"t") {
                    run.text += textWithin(xml);
                } else if (name == u"tab") {
                    run.text += u' ';
                    xml.skipCurrentElement();
                } else if (name == u"br" || name == u"cr") {
                    const QString type = attribute(xml, QLatin1String("type"));
                    // Page and column breaks carry a type of their own and add no text; a w:br
                    // without a type and a w:cr break the line.
                    if (type.isEmpty() || type == u"textWrapping") {
                        run.text += u'\n';
                    }
                    xml.skipCurrentElement();
                } else if (name == u"noBreakHyphen") {
                    // An element in Word's XML, not a character of w:t, so the hyphen would vanish
                    // from the text without this.
                    run.text += u'-';
                    xml.skipCurrentElement();
                } else if (name == u"drawing" || name == u"pict" || name == u"object") {
                    // Pictures belong to the paragraph, not to the run that holds them.
                    pictures(xml, p);
                } else if (name == u"AlternateContent") {
                    bool chosen = false;
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"Choice" && !chosen) {
                            chosen = true;
                            self(self, depth + 1);
                        } else {
                            xml.skipCurrentElement();
                        }
                    }
                } else {
                    xml.skipCurrentElement();  // deleted text, field codes, references
                }
            }
        };
        content(content, 1);
        // Resolved only after the content is read, because that is what fills direct.
        run.marks.bold = resolved(direct, paragraphStyle, &RunProperties::bold);
        run.marks.underline = resolved(direct, paragraphStyle, &RunProperties::underline);
        run.marks.highlight = resolved(direct, paragraphStyle, &RunProperties::highlight);
        p.runs.push_back(std::move(run));
    }

    // The pictures a drawing or a VML picture names, to its end.
    template <typename Xml>
    void pictures(Xml& xml, Paragraph& p) {
        // Every start tag adds one and every end tag takes one away, so a picture is found however
        // deep it lies in the drawing.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                QString id;
                if (xml.name() == u"blip") {
                    id = attribute(xml, QLatin1String("embed"));
                } else if (xml.name() == u"imagedata") {
                    id = attribute(xml, QLatin1String("id"));
                } else if (xml.name() == u"txbxContent") {
                    xml.skipCurrentElement();  // a text box: left out
                    // The skip has consumed the text box's end tag, so the level counted for its
                    // start is taken back here; otherwise the loop would run on past the drawing.
                    --depth;
                }
                if (!id.isEmpty()) {
                    picture(id, p);
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
    }

    void picture(const QString& id, Paragraph& p) {
        const auto link = definitions_.links.find(id);
        if (link == definitions_.links.end() || link->second.target.isEmpty()) {
            return;  // a linked picture outside the package is none of the document
        }
        const auto found = package_.files.find(link->second.target);
        // The name is the last piece of the path: "word/media/image1.png" gives "image1.png". A
        // picture whose file is absent from the package is kept with empty bytes.
        p.pictures.push_back({link->second.target.section(u'/', -1),
                              found == package_.files.end() ? QByteArray() : found->second});
    }

    // A property from the run, else its character style, else the paragraph's style.
    bool resolved(const RunProperties& direct, const QString& paragraphStyle,
                  std::optional<bool> RunProperties::*property) const {
        // Tests whether the property is set, not its value, so an explicit false ends the search
        // as well as true does.
        if (direct.*property) {
            return *(direct.*property);
        }
        for (const QString& start : {direct.style, paragraphStyle}) {
            QString id = start;
            // Climbs from a style to the one it is based on, nearest first: if "Answer" says
            // nothing of bold and its parent does, the parent's value is taken. The limit of 20
            // steps ends a chain of styles based on each other in a ring.
            for (int depth = 0; depth < 20 && !id.isEmpty(); ++depth) {
                const auto style = definitions_.styles.find(id);
                if (style == definitions_.styles.end()) {
                    break;
                }
                if (style->second.run.*property) {
                    return *(style->second.run.*property);
                }
                id = style->second.basedOn;
            }
        }
        return false;
    }

    std::optional<Numbering> styleNumbering(const QString& paragraphStyle) const {
        QString id = paragraphStyle;
        for (int depth = 0; depth < 20 && !id.isEmpty(); ++depth) {
            const auto style = definitions_.styles.find(id);
            if (style == definitions_.styles.end()) {
                break;
            }
            if (style->second.numbering) {
                // The nearest style with a w:numPr gives both id and level, never mixed with its
                // parent's. An id of "0" is returned too, and so switches off a list inherited
                // from further up.
                return style->second.numbering;
            }
            id = style->second.basedOn;
        }
        return std::nullopt;
    }

    // These refer to the caller's objects, which must outlive the reader.
    const ZipContents& package_;
    const Definitions& definitions_;
    const QString& part_;
    QString error_;
    std::vector<Paragraph> paragraphs_;
};

// The body of the main part, read a slice to a core where it is large: the
// paragraphs of the slices are the body's, numbered on from the slice before.
DocumentReading readBody(const ZipContents& package, const QString& part, qsizetype pieceBytes) {
    QString error;
    const QByteArray* bytes = partBytes(package, part, &error);
    Definitions definitions;
    definitions.links = relationshipsOf(package, part, &error);
    for (const auto& [id, link] : definitions.links) {
        // Targets that are empty have no part to read; after a first error the rest are passed
        // over, so that its message is the one returned.
        if (link.target.isEmpty() || !error.isEmpty()) {
            continue;
        }
        const auto found = package.files.find(link.target);
        if (found == package.files.end()) {
            // A package without styles or numbering is no error: the maps stay empty, and lookups
            // in them fall back.
            continue;
        }
        if (link.type == u"styles") {
            definitions.styles = stylesOf(found->second, link.target, &error);
        } else if (link.type == u"numbering") {
            definitions.lists = listsOf(found->second, link.target, &error);
        }
    }
    // The definitions have to be complete here, since the slices share them by reference while
    // they are read.
    if (!bytes || !error.isEmpty()) {
        return {{}, error};
    }
    // The slices are read as the body is cut.
    std::vector<DocumentReading> pieces = readSlicesAsCut<DocumentReading>(
        *bytes, {"body"}, pieceBytes, [&](const QByteArray& slice) {
            XmlTokens tokens(slice);  // and where it does not read them, an error
            return BodyReader(package, definitions, part).read(tokens);
        });
    // One failed slice discards them all, because its missing paragraphs would shift the numbers
    // after it. No slices at all means the same: read the part in one go.
    const bool whole =
        pieces.empty() ||
        std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return !p.error.isEmpty(); });
    if (whole) {
        QXmlStreamReader xml(*bytes);
        return BodyReader(package, definitions, part).read(xml);  // and its error there
    }
    DocumentReading reading;
    for (DocumentReading& piece : pieces) {
        // Taken before the inner loop, while the vector still holds the earlier slices only: after
        // a slice of 40 paragraphs, the next one's number 1 becomes 41.
        const int before = static_cast<int>(reading.paragraphs.size());
        for (Paragraph& p : piece.paragraphs) {
            p.number += before;
            reading.paragraphs.push_back(std::move(p));
        }
    }
    return reading;
}

}  // namespace

// An unreadable package or a main part that is not found ends the read with an error and no
// paragraphs. The unpacked contents live here until the body is read, as the readers refer to
// them.
DocumentReading readDocx(const QByteArray& package, qsizetype pieceBytes) {
    const ZipContents contents = readZip(package);
    if (!contents.error.isEmpty()) {
        return {{}, contents.error};
    }
    QString error;
    const QString main = mainPart(contents, QStringLiteral("word/document.xml"), &error);
    if (!error.isEmpty()) {
        return {{}, error};
    }
    return readBody(contents, main, pieceBytes);
}

}  // namespace formats
