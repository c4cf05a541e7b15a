/*
 * Turns the bytes of an OpenDocument text package into paragraphs with runs, marks, list levels
 * and pictures. Styles collects the named styles, and BodyReader looks them up while it walks the
 * body, so a style has to be taken before the text that uses it. The walk goes from block, which
 * follows lists and containers, to paragraph, and from there to content, which gathers the text.
 * The same templates run over slices in parallel or over the whole part. The slices are tried
 * first, and the whole read is the fallback that also yields any message about malformed content.
 */
#include "odt.h"

#include "tstconv/formats/odftext.h"
#include "tstconv/formats/xmlslices.h"
#include "tstconv/formats/xmlstart.h"
#include "tstconv/formats/xmltokens.h"
#include "tstconv/formats/zippackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

namespace formats {
namespace {

// Elements and attributes are matched by these namespace URIs, not by prefix, so a document may
// bind whatever prefixes it likes.
const QString odfStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString odfFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString xlink = QStringLiteral("http://www.w3.org/1999/xlink");

// An unset value means the style says nothing and its parent is asked; false means the style turns
// the mark off. Plain bools would lose that difference.
struct TextProperties {
    std::optional<bool> bold;
    std::optional<bool> underline;
    std::optional<bool> highlight;
};

struct Style {
    QString parent;
    TextProperties text;
    QString listStyle;
};

// The defaults are also the answer for a list style or level that is not known: numbered, with no
// alphabet.
struct ListLevel {
    ListKind kind = ListKind::Numbered;
    Alphabet alphabet = Alphabet::Unknown;
};

// Only the first character of the trimmed format decides: "1" gives Numbered, "a" or "A" Latin
// letters, and an empty format None, an item without a label.
ListLevel levelOf(const QString& format) {
    const QChar first = format.trimmed().isEmpty() ? QChar() : format.trimmed().at(0);
    if (first.isNull()) {
        return {ListKind::None, Alphabet::Unknown};
    }
    if (first == u'a' || first == u'A') {
        return {ListKind::Lettered, Alphabet::Latin};
    }
    // Roman numerals count as lettered, but with the alphabet left unknown, so they are not taken
    // for the Latin letter i.
    if (first == u'i' || first == u'I') {
        return {ListKind::Lettered, Alphabet::Unknown};
    }
    // U+0430 is the Cyrillic small a, which looks like the Latin one tested above but is a
    // different character. Lowering the case first lets the capital match too.
    if (first.toLower() == QChar(0x0430)) {
        return {ListKind::Lettered, Alphabet::Russian};
    }
    return {ListKind::Numbered, Alphabet::Unknown};
}

// The styles of styles.xml and of content.xml's automatic styles, by name.
class Styles {
public:
    // Takes the style element the reader is at, if it is one; with Qt's
    // reader, or with XmlTokens for a slice, as every function below.
    template <typename Xml>
    bool take(Xml& xml) {
        if (xml.namespaceUri() == odfStyle && xml.name() == u"style") {
            style(xml);
            return true;
        }
        if (xml.namespaceUri() == odfText && xml.name() == u"list-style") {
            list(xml);
            return true;
        }
        return false;
    }

    // Each property is settled on its own by the nearest style that sets it. If a style sets only
    // underline and its parent sets bold to true and underline to false, the result is bold with
    // the style's own underline; highlight stays unset when no ancestor gives it.
    TextProperties resolved(const QString& name) const {
        TextProperties properties;
        QString id = name;
        // The bound of 20 steps ends the walk when styles name each other as parents in a circle.
        // An empty parent or an unknown name ends it earlier, with what was found so far.
        for (int depth = 0; depth < 20 && !id.isEmpty(); ++depth) {
            const auto found = styles_.find(id);
            if (found == styles_.end()) {
                break;
            }
            const TextProperties& own = found->second.text;
            properties.bold = properties.bold ? properties.bold : own.bold;
            properties.underline = properties.underline ? properties.underline : own.underline;
            properties.highlight = properties.highlight ? properties.highlight : own.highlight;
            id = found->second.parent;
        }
        return properties;
    }

    // Walks the parents as resolved does, but stops at the first style that names a list style.
    // The result is empty when none does.
    QString listStyleOf(const QString& paragraphStyle) const {
        QString id = paragraphStyle;
        for (int depth = 0; depth < 20 && !id.isEmpty(); ++depth) {
            const auto found = styles_.find(id);
            if (found == styles_.end()) {
                break;
            }
            if (!found->second.listStyle.isEmpty()) {
                return found->second.listStyle;
            }
            id = found->second.parent;
        }
        return QString();
    }

    // Levels count from 0 here, as list stores them and as ListContext counts them.
    ListLevel level(const QString& listStyle, int level) const {
        const auto found = lists_.find(listStyle);
        if (found == lists_.end()) {
            return {};
        }
        const auto at = found->second.find(level);
        return at == found->second.end() ? ListLevel{} : at->second;
    }

private:
    template <typename Xml>
    void style(Xml& xml) {
        const auto attributes = xml.attributes();
        // A later style of the same name reuses the entry: its parent and list style are replaced,
        // while text properties change only where the new one gives them.
        Style& style = styles_[attributes.value(odfStyle, QLatin1String("name")).toString()];
        style.parent = attributes.value(odfStyle, QLatin1String("parent-style-name")).toString();
        style.listStyle = attributes.value(odfStyle, QLatin1String("list-style-name")).toString();
        while (xml.readNextStartElement()) {
            if (xml.name() == u"text-properties") {
                const auto text = xml.attributes();
                const QString weight = text.value(odfFo, QLatin1String("font-weight")).toString();
                // An absent attribute reads as an empty string, and the property then stays unset
                // so that the parent's value can show through. The two below work the same way.
                if (!weight.isEmpty()) {
                    // Weights may be words or numbers: "700" is bold, "400" is not, and "normal"
                    // converts to 0 and so is not bold either.
                    style.text.bold = weight == u"bold" || weight.toInt() >= 600;
                }
                const QString underline =
                    text.value(odfStyle, QLatin1String("text-underline-style")).toString();
                if (!underline.isEmpty()) {
                    style.text.underline = underline != u"none";
                }
                const QString background =
                    text.value(odfFo, QLatin1String("background-color")).toString().toLower();
                if (!background.isEmpty()) {
                    // White counts as no highlight, just like transparent. The value was lowered
                    // above so that "#FFFFFF" matches as well.
                    style.text.highlight = background != u"transparent" && background != u"#ffffff";
                }
            }
            // Moves past the child's end. Without it the next readNextStartElement would step into
            // the child's own children, or take its end for the end of the style.
            xml.skipCurrentElement();
        }
    }

    template <typename Xml>
    void list(Xml& xml) {
        std::map<int, ListLevel>& levels =
            lists_[xml.attributes().value(odfStyle, QLatin1String("name")).toString()];
        while (xml.readNextStartElement()) {
            // The document counts levels from 1 and the body walk from 0, so level "1" is stored
            // under 0.
            const int level = xml.attributes().value(odfText, QLatin1String("level")).toInt() - 1;
            if (xml.name() == u"list-level-style-number") {
                levels[level] = levelOf(
                    xml.attributes().value(odfStyle, QLatin1String("num-format")).toString());
            } else if (xml.name() == u"list-level-style-bullet" ||
                       xml.name() == u"list-level-style-image") {
                levels[level] = {ListKind::Bullet, Alphabet::Unknown};
            }
            xml.skipCurrentElement();
        }
    }

    std::map<QString, Style> styles_;
    std::map<QString, std::map<int, ListLevel>> lists_;
};

// What block hands down about the list around it. A nested list starts a fresh one and each list
// item works on a copy, so changes made inside do not reach the outer list.
struct ListContext {
    bool inList = false;
    QString style;
    int level = -1;
    bool numbered = false;  // the next paragraph is a list item's first
};

// A copy takes along the styles and paragraphs but shares the package. That is how sliced gives
// each slice a reader of its own without locks.
class BodyReader {
public:
    explicit BodyReader(const ZipContents& package) : package_(&package) {}

    DocumentReading read(qsizetype pieceBytes) {
        DocumentReading reading;
        // This part may be absent without an error. It goes before the content because paragraphs
        // resolve their styles at the moment they are read.
        const auto styles = package_->files.find(QStringLiteral("styles.xml"));
        if (styles != package_->files.end()) {
            QXmlStreamReader xml(styles->second);
            while (nextStartElement(xml)) {
                styles_.take(xml);
            }
            if (xml.hasError()) {
                reading.error = error(QStringLiteral("styles.xml"), xml);
                return reading;
            }
        }
        const auto content = package_->files.find(QStringLiteral("content.xml"));
        if (content == package_->files.end()) {
            reading.error = QCoreApplication::translate("convert", "the package holds no %1")
                                .arg(QStringLiteral("content.xml"));
            return reading;
        }
        // An empty result means the slices could not be used, not that the document is bad. The
        // whole read below then starts from the styles of styles.xml alone, since sliced is const
        // and works on copies, and its errors carry line numbers of the whole part.
        if (std::optional<std::vector<Paragraph>> paragraphs =
                sliced(content->second, pieceBytes)) {
            reading.paragraphs = std::move(*paragraphs);
            return reading;
        }
        reading.error = this->content(content->second);
        // After an error the paragraphs read so far are dropped, so the caller gets either the
        // whole body or a message.
        if (reading.error.isEmpty()) {
            reading.paragraphs = std::move(paragraphs_);
        }
        return reading;
    }

private:
    // The paragraphs of the content, or nothing where a slice does not read.
    // The first slice holds the styles of the content and goes first, on the
    // cutting's thread as soon as it is found; the others take its styles,
    // each on a core as soon as it is found, while the cutting goes on. A
    // slice that holds a style of its own would have given it to the slices
    // after it: the content is then read whole.
    std::optional<std::vector<Paragraph>> sliced(const QByteArray& part,
                                                 qsizetype pieceBytes) const {
        std::deque<BodyReader> readers;  // which keeps each where it is as more come
        // One flag for each reader, at the same index, nonzero when its slice was read in full.
        // Every task writes only its own flag, and those flags are looked at only after the wait
        // below.
        std::deque<char> read;
        std::optional<BodyReader> next;  // the first slice's styles, none of its paragraphs
        std::vector<QFuture<void>> reading;
        const XmlSlices slices(
            part, {"text", "list", "section"}, pieceBytes, [&](const XmlSlices::Slice& slice) {
                if (readers.empty()) {
                    BodyReader& first = readers.emplace_back(*this);
                    read.push_back(first.slice(slice.bytes()).isEmpty());
                    // The later slices start from this copy. Its paragraphs are cleared so that
                    // they are not repeated in each reader, and its count goes back to 0 so that a
                    // later slice counts only styles of its own.
                    next = first;
                    next->paragraphs_.clear();
                    next->stylesTaken_ = 0;
                    return;
                }
                // The first slice was read on this thread, so its flag is already final. Once it
                // has failed no more tasks are started, as the whole content must be read anyway.
                if (!read.front()) {
                    return;
                }
                BodyReader& reader = readers.emplace_back(*next);
                char& done = read.emplace_back(0);
                // The reader and flag are captured by reference and must stay in place until the
                // task ends; slice is copied, as its reference belongs to this call.
                reading.push_back(QtConcurrent::run([&reader, &done, slice] {
                    done = reader.slice(slice.bytes()).isEmpty() && reader.stylesTaken_ == 0;
                }));
            });
        // All tasks must end before the first return below, because they write into the deques of
        // this function.
        for (QFuture<void>& r : reading) {
            r.waitForFinished();
        }
        // The counts differ when the first slice failed and later ones were passed over.
        if (slices.size() == 0 || readers.size() != slices.size()) {
            return std::nullopt;
        }
        std::vector<Paragraph> paragraphs;
        for (size_t k = 0; k < readers.size(); ++k) {
            if (!read[k]) {
                return std::nullopt;
            }
            // Each reader numbered its paragraphs from 1. If the first slice gave 3, the second
            // one's first paragraph becomes 1 + 3 = 4. The count is taken before the loop, which
            // itself makes the vector grow.
            const int before = static_cast<int>(paragraphs.size());
            for (Paragraph& p : readers[k].paragraphs_) {
                p.number += before;
                paragraphs.push_back(std::move(p));
            }
        }
        return paragraphs;
    }

    // Reads content.xml; the error, if any.
    QString content(const QByteArray& bytes) {
        QXmlStreamReader xml(bytes);
        return content(xml);
    }

    // Reads a slice of it; an error also where its tokens do not read.
    QString slice(const QByteArray& bytes) {
        XmlTokens tokens(bytes);
        return content(tokens);
    }

    template <typename Xml>
    QString content(Xml& xml) {
        while (nextStartElement(xml)) {
            if (styles_.take(xml)) {
                // Lets sliced notice a slice with styles of its own; the whole read does not need
                // the count.
                ++stylesTaken_;
                continue;
            }
            if (xml.namespaceUri() == odfOffice && xml.name() == u"text") {
                ListContext none;
                block(xml, none, 1);
            }
        }
        return xml.hasError() ? error(QStringLiteral("content.xml"), xml) : QString();
    }

    template <typename Xml>
    static QString error(const QString& part, const Xml& xml) {
        return QCoreApplication::translate("convert", "%1, line %2: %3")
            .arg(part)
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    }

    // The children of the element the reader is at, to its end.
    template <typename Xml>
    void block(Xml& xml, ListContext& context, int depth) {
        if (!followsNesting(xml, depth)) {
            return;
        }
        while (xml.readNextStartElement()) {
            const QStringView name = xml.name();
            const bool text = xml.namespaceUri() == odfText;
            if (text && (name == u"p" || name == u"h")) {
                paragraph(xml, context);
                // The context is a reference, so a paragraph inside a section or table of the item
                // uses up the flag for the paragraphs after it too.
                context.numbered = false;  // a list item's later paragraphs go on its text
            } else if (text && name == u"list") {
                ListContext inner;
                inner.inList = true;
                // An outermost list is at level 0, and one inside an item of it at 1.
                inner.level = context.inList ? context.level + 1 : 0;
                const QString style =
                    xml.attributes().value(odfText, QLatin1String("style-name")).toString();
                // A nested list without a style of its own goes on with the outer list's, at its
                // own deeper level.
                inner.style = style.isEmpty() ? context.style : style;
                block(xml, inner, depth + 1);
            } else if (text && (name == u"list-item" || name == u"list-header")) {
                ListContext item = context;
                // Paragraphs of a list header stay in the list but get no list kind or level.
                item.numbered = name == u"list-item";
                block(xml, item, depth + 1);
            } else if (text && (name == u"tracked-changes" || name == u"table-of-content" ||
                                name == u"sequence-decls" || name == u"variable-decls" ||
                                name == u"user-field-decls")) {
                // Skipped whole, so that deleted text and the generated entries of a table of
                // contents do not turn up as paragraphs.
                xml.skipCurrentElement();
            } else if (name == u"annotation" || name == u"forms") {
                xml.skipCurrentElement();
            } else {
                block(xml, context, depth + 1);  // tables, their rows and cells, sections
            }
            if (xml.hasError()) {
                return;
            }
        }
    }

    template <typename Xml>
    void paragraph(Xml& xml, const ListContext& context) {
        Paragraph p;
        p.number = static_cast<int>(paragraphs_.size()) + 1;
        const QString style =
            xml.attributes().value(odfText, QLatin1String("style-name")).toString();
        const TextProperties own = styles_.resolved(style);
        const Marks base{own.bold.value_or(false), own.underline.value_or(false),
                         own.highlight.value_or(false)};
        if (context.inList && context.numbered) {
            // The style named by the list wins; only when there is none does the paragraph style,
            // or one of its parents, supply it.
            const QString list =
                context.style.isEmpty() ? styles_.listStyleOf(style) : context.style;
            const ListLevel level = styles_.level(list, context.level);
            p.list = level.kind;
            p.alphabet = level.alphabet;
            p.level = context.level;
        }
        // Starting as if after a blank drops blanks at the start of the paragraph. The flag is
        // then passed by reference through all nested spans, so folding works across their
        // borders.
        bool afterBlank = true;
        content(xml, base, p, afterBlank, 1);
        paragraphs_.push_back(std::move(p));
    }

    void append(Paragraph& p, const Marks& marks, const QString& text) {
        // A new run starts only where a mark changes, so neighbouring spans with equal marks end
        // up in one run.
        if (p.runs.empty() || p.runs.back().marks.bold != marks.bold ||
            p.runs.back().marks.underline != marks.underline ||
            p.runs.back().marks.highlight != marks.highlight) {
            p.runs.push_back({QString(), marks});
        }
        p.runs.back().text += text;
    }

    // The text of the element the reader is at, to its end, with the marks
    // its spans give it and OpenDocument's rules for blanks.
    template <typename Xml>
    void content(Xml& xml, const Marks& marks, Paragraph& p, bool& afterBlank, int depth) {
        if (!followsNesting(xml, depth)) {
            return;
        }
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // Every branch below reads its child through to the child's end, so an end element met
            // here closes the element this call was made for.
            if (token == QXmlStreamReader::EndElement) {
                return;
            }
            if (token == QXmlStreamReader::Characters) {
                QString text;
                appendFolded(text, xml.text(), afterBlank);
                append(p, marks, text);
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView name = xml.name();
            if (name == u"s") {
                // A missing or unreadable count converts to 0 and is raised to 1, the single blank
                // it stands for. The upper bound keeps a huge count from filling memory: 5000
                // gives 1000 blanks.
                const int count = std::clamp(
                    xml.attributes().value(odfText, QLatin1String("c")).toInt(), 1, 1000);
                append(p, marks, QString(count, u' '));
                // These blanks are explicit and must not swallow an ordinary blank that follows
                // them.
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (name == u"tab") {
                append(p, marks, QStringLiteral(" "));
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (name == u"line-break") {
                append(p, marks, QStringLiteral("\n"));
                // A new line begins like a paragraph, so blanks right after the break are dropped.
                afterBlank = true;
                xml.skipCurrentElement();
            } else if (name == u"span") {
                const TextProperties own = styles_.resolved(
                    xml.attributes().value(odfText, QLatin1String("style-name")).toString());
                // What the span's style leaves unset comes from the text around it: in a bold
                // paragraph a span that sets only underline is both, while one with normal weight
                // is not bold.
                const Marks inner{own.bold.value_or(marks.bold),
                                  own.underline.value_or(marks.underline),
                                  own.highlight.value_or(marks.highlight)};
                content(xml, inner, p, afterBlank, depth + 1);
            } else if (name == u"frame") {
                frame(xml, p);
            } else if (name == u"a" || name == u"meta" || name == u"ruby" || name == u"ruby-base") {
                // These wrap ordinary text and leave its marks alone. The reading aid of a ruby is
                // not among them and is skipped below.
                content(xml, marks, p, afterBlank, depth + 1);
            } else {
                xml.skipCurrentElement();  // comments, notes, change marks, bookmarks, fields'
                                           // codes
            }
        }
    }

    // A frame's picture; a text box in it is left out.
    template <typename Xml>
    void frame(Xml& xml, Paragraph& p) {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"image") {
                const QString href =
                    xml.attributes().value(xlink, QLatin1String("href")).toString();
                // "./Pictures/a.png" becomes "Pictures/a.png", the form in which it is looked up.
                // References with a colon, such as URLs, and paths that climb out of the package
                // give no picture.
                const QString path = QDir::cleanPath(href);
                if (!href.isEmpty() && !href.contains(u':') &&
                    !path.startsWith(QLatin1String(".."))) {
                    const auto found = package_->files.find(path);
                    // A picture that the package does not hold is still listed, under its file
                    // name and with empty bytes.
                    p.pictures.push_back({path.section(u'/', -1), found == package_->files.end()
                                                                      ? QByteArray()
                                                                      : found->second});
                }
            }
            xml.skipCurrentElement();
        }
    }

    // Not owned: the package must outlive the reader and all its copies. Tasks on several threads
    // share it, so it may only be read.
    const ZipContents* package_;
    Styles styles_;
    int stylesTaken_ = 0;
    std::vector<Paragraph> paragraphs_;
};

}  // namespace

DocumentReading readOdt(const QByteArray& package, qsizetype pieceBytes) {
    // Stays alive in this function until read returns, which the reader's pointer to it relies on;
    // the tasks have ended by then as well.
    const ZipContents contents = readZip(package);
    if (!contents.error.isEmpty()) {
        return {{}, contents.error};
    }
    return BodyReader(contents).read(pieceBytes);
}

}  // namespace formats
