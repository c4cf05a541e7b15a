/*
 * Turns one quiz item into a QTI assessmentItem document, and lists such documents in a manifest
 * that is built in parts. itemDocument first takes the quick route, where plainItemDocument
 * appends literal markup and escaped text to one Document buffer. If a text holds a character that
 * this route does not handle, the whole result is dropped and writtenItemDocument makes the
 * document again through QXmlStreamWriter. Both routes must describe the same document, so a
 * change to elements, attributes or indentation belongs in both. The manifest parts fit together
 * only in the order start, batches of resources, end, because the start leaves the resources tag
 * open.
 */
#include "qtidocuments.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>

namespace formats {
namespace {

// Used by the writer's route only: plainItemDocument spells the same addresses out in its
// literals, so the two places must change together.
const QString qtiNamespace = QStringLiteral("http://www.imsglobal.org/xsd/imsqti_v2p1");
const QString xsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Index 0 gives A and 5 gives F. The choice lambda in plainItemDocument counts in the same way, so
// that mapKey, the correct response and the simpleChoice identifiers agree.
QString choiceId(size_t k) { return QString(QChar(u'A' + static_cast<char16_t>(k))); }

// The cast cuts toward zero, as the one for mappedValue in plainItemDocument does, so both routes
// print the same digits.
QString scoreText(double value) { return QString::number(static_cast<qint64>(value)); }

// The option with the highest score, the first of them: the correct response.
size_t topOption(const Item& item) {
    // Only a strictly greater value moves top, so of the scores 1, 3, 3 the index 1 wins. Without
    // options the loop does not run and 0 comes back, which the callers write as A.
    size_t top = 0;
    for (size_t k = 1; k < item.options.size(); ++k) {
        if (item.options[k].value > item.options[top].value) {
            top = k;
        }
    }
    return top;
}

// A document's bytes as they are written, in UTF-8.
class Document {
public:
    // The expected size is only a guess: a longer document makes the buffer grow, at the cost of a
    // copy.
    explicit Document(qsizetype expected) { bytes_.reserve(expected); }

    // Appends the bytes as they are, with no escaping, so it is for markup and ready ASCII; an
    // item's own text goes through escaped or attribute.
    Document& operator<<(QByteArrayView ascii) {
        bytes_.append(ascii);
        return *this;
    }
    Document& operator<<(qint64 number) {
        bytes_.append(QByteArray::number(number));
        return *this;
    }

    // The text as QXmlStreamWriter writes it: & < > and " as entities, and a
    // tab, line feed or carriage return in an attribute as a character
    // reference. False where the text holds a character that the writer drops
    // or cannot encode alone (other control characters, U+FFFE, U+FFFF, a
    // surrogate): such a document is left to the writer itself.
    bool escaped(QStringView text, bool attribute) {
        // The buffer is stretched once to the worst case, filled through a raw pointer and then
        // cut to what was used: "a&b" stretches it by 18 bytes and keeps 7. Nothing may append to
        // bytes_ while out is in use, since a reallocation would leave it dangling.
        const qsizetype at = bytes_.size();
        bytes_.resize(at + 6 * text.size());  // "&quot;" is the longest a character becomes
        char* out = bytes_.data() + at;
        const auto put = [&out](QByteArrayView bytes) {
            out = std::copy(bytes.begin(), bytes.end(), out);
        };
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c >= 0x80) {
                if ((c >= 0xD800 && c < 0xE000) || c >= 0xFFFE) {
                    // Leaves the stretched buffer with unused bytes at its end, so after a false
                    // the document can only be dropped.
                    return false;
                }
                // UTF-8 by hand: below U+0800 two bytes, else three. U+0416 gives D0 96, and
                // U+2116 gives E2 84 96. Four bytes are never needed, since surrogates were turned
                // away above.
                if (c < 0x800) {
                    *out++ = static_cast<char>(0xC0 | (c >> 6));
                } else {
                    *out++ = static_cast<char>(0xE0 | (c >> 12));
                    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                }
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
                continue;
            }
            switch (c) {
                case u'&':
                    put("&amp;");
                    break;
                case u'<':
                    put("&lt;");
                    break;
                case u'>':
                    put("&gt;");
                    break;
                case u'"':
                    put("&quot;");
                    break;
                case u'\t':
                    // A parser turns a bare tab or line break in an attribute into a space, so
                    // there it must be a character reference; in element text it can stand as it
                    // is.
                    put(attribute ? "&#9;" : "\t");
                    break;
                case u'\n':
                    put(attribute ? "&#10;" : "\n");
                    break;
                case u'\r':
                    put(attribute ? "&#13;" : "\r");
                    break;
                default:
                    if (c < 0x20) {
                        return false;
                    }
                    *out++ = static_cast<char>(c);
            }
        }
        bytes_.resize(out - bytes_.constData());
        return true;
    }

    // An attribute of a start tag: ` name="value"`.
    bool attribute(QByteArrayView name, QStringView value) {
        *this << " " << name << "=\"";
        // The result is kept until the closing quote is written, then handed to the caller, who
        // has to fold it into its own flag.
        const bool plain = escaped(value, true);
        *this << "\"";
        return plain;
    }

    // Gives the buffer itself, so that a finished document can be moved out instead of copied.
    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

// The document written here; nothing where a text needs the writer.
std::optional<QByteArray> plainItemDocument(const Item& item, const QString& id,
                                            const QString& picturePath) {
    // An estimate of the length: two bytes a character, as Cyrillic letters take, and 200 bytes of
    // markup for each option. A text of 50 characters with four options of 10 makes textSize 490
    // and reserves 2380 bytes.
    qsizetype textSize = item.text.size() + picturePath.size();
    if (!item.pictures.empty()) {
        textSize += item.pictures.front().name.size();
    }
    for (const ItemOption& option : item.options) {
        textSize += option.text.size() + 100;
    }
    Document d(1400 + 2 * textSize);
    bool plain = true;
    const auto choice = [&](size_t k) {
        const char16_t c = u'A' + static_cast<char16_t>(k);
        // The call stands before the && here and below, so the text is written whatever plain
        // holds already, and a false once set is never lost.
        plain = d.escaped(QStringView(&c, 1), true) && plain;
    };
    d << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://www.imsglobal.org/xsd/imsqti_v2p1 "
         "http://www.imsglobal.org/xsd/qti/qtiv2p1/imsqti_v2p1.xsd\"";
    plain = d.attribute("identifier", id) && plain;
    d << " title=\"Question " << qint64{item.number}
      << "\" adaptive=\"false\" timeDependent=\"false\">\n"
         "    <responseDeclaration identifier=\"RESPONSE\" cardinality=\"single\" "
         "baseType=\"identifier\">\n"
         "        <correctResponse>\n"
         "            <value>";
    choice(topOption(item));
    d << "</value>\n"
         "        </correctResponse>\n"
         "        <mapping defaultValue=\"0\"";
    // QXmlStreamWriter closes an element with nothing inside as an empty tag, so the case without
    // options needs a form of its own to give the same bytes. The choiceInteraction below does
    // likewise.
    if (item.options.empty()) {
        d << "/>\n";
    } else {
        d << ">\n";
        for (size_t k = 0; k < item.options.size(); ++k) {
            d << "            <mapEntry mapKey=\"";
            choice(k);
            d << "\" mappedValue=\"" << static_cast<qint64>(item.options[k].value) << "\"/>\n";
        }
        d << "        </mapping>\n";
    }
    d << "    </responseDeclaration>\n"
         "    <outcomeDeclaration identifier=\"SCORE\" cardinality=\"single\" "
         "baseType=\"float\">\n"
         "        <defaultValue>\n"
         "            <value>0</value>\n"
         "        </defaultValue>\n"
         "    </outcomeDeclaration>\n"
         "    <itemBody>\n";
    if (!item.text.isEmpty()) {
        // The split keeps empty parts: "a\n\nb" gives three paragraphs, the middle one an empty p
        // element, as the other route does.
        for (const QStringView paragraph : QStringView(item.text).split(u'\n')) {
            d << "        <p>";
            plain = d.escaped(paragraph, false) && plain;
            d << "</p>\n";
        }
    }
    // A path that is not empty promises at least one picture in the item: front() below is called
    // without a further check.
    if (!picturePath.isEmpty()) {
        d << "        <p>\n"
             "            <img";
        plain = d.attribute("src", picturePath) && plain;
        plain = d.attribute("alt", item.pictures.front().name) && plain;
        d << "/>\n"
             "        </p>\n";
    }
    d << "        <choiceInteraction responseIdentifier=\"RESPONSE\" shuffle=\"false\" "
         "maxChoices=\"1\"";
    if (item.options.empty()) {
        d << "/>\n";
    } else {
        d << ">\n";
        for (size_t k = 0; k < item.options.size(); ++k) {
            d << "            <simpleChoice identifier=\"";
            choice(k);
            d << "\">";
            plain = d.escaped(item.options[k].text, false) && plain;
            d << "</simpleChoice>\n";
        }
        d << "        </choiceInteraction>\n";
    }
    d << "    </itemBody>\n"
         "    <responseProcessing "
         "template=\"http://www.imsglobal.org/question/qti_v2p1/rptemplates/map_response\"/>\n"
         "</assessmentItem>\n";
    // Checked once at the end rather than after each text: the flag gathers the outcome of all of
    // them.
    if (!plain) {
        return std::nullopt;
    }
    // The buffer is a member reached by reference, so without the move the return would copy the
    // whole document.
    return std::move(d.bytes());
}

}  // namespace

// The fallback starts from nothing and shares no bytes with the failed attempt, so one odd
// character in any text costs a second pass over the whole item.
QByteArray itemDocument(const Item& item, const QString& id, const QString& picturePath) {
    std::optional<QByteArray> plain = plainItemDocument(item, id, picturePath);
    return plain ? std::move(*plain) : writtenItemDocument(item, id, picturePath);
}

QByteArray writtenItemDocument(const Item& item, const QString& id, const QString& picturePath) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Namespaces declared before a start element are held by the writer and put on the next one,
    // here assessmentItem. The schemaLocation attribute gets its xsi prefix from the declaration
    // below.
    xml.writeDefaultNamespace(qtiNamespace);
    xml.writeNamespace(xsiNamespace, QStringLiteral("xsi"));
    xml.writeStartElement(qtiNamespace, QStringLiteral("assessmentItem"));
    xml.writeAttribute(
        xsiNamespace, QStringLiteral("schemaLocation"),
        qtiNamespace + QStringLiteral(" http://www.imsglobal.org/xsd/qti/qtiv2p1/imsqti_v2p1.xsd"));
    xml.writeAttribute(QStringLiteral("identifier"), id);
    xml.writeAttribute(QStringLiteral("title"), QStringLiteral("Question %1").arg(item.number));
    xml.writeAttribute(QStringLiteral("adaptive"), QStringLiteral("false"));
    xml.writeAttribute(QStringLiteral("timeDependent"), QStringLiteral("false"));

    xml.writeStartElement(QStringLiteral("responseDeclaration"));
    xml.writeAttribute(QStringLiteral("identifier"), QStringLiteral("RESPONSE"));
    xml.writeAttribute(QStringLiteral("cardinality"), QStringLiteral("single"));
    xml.writeAttribute(QStringLiteral("baseType"), QStringLiteral("identifier"));
    xml.writeStartElement(QStringLiteral("correctResponse"));
    xml.writeTextElement(QStringLiteral("value"), choiceId(topOption(item)));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("mapping"));
    xml.writeAttribute(QStringLiteral("defaultValue"), QStringLiteral("0"));
    for (size_t k = 0; k < item.options.size(); ++k) {
        // Attributes written after writeEmptyElement still go to that element: the writer closes
        // the tag when the next piece is written.
        xml.writeEmptyElement(QStringLiteral("mapEntry"));
        xml.writeAttribute(QStringLiteral("mapKey"), choiceId(k));
        xml.writeAttribute(QStringLiteral("mappedValue"), scoreText(item.options[k].value));
    }
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("outcomeDeclaration"));
    xml.writeAttribute(QStringLiteral("identifier"), QStringLiteral("SCORE"));
    xml.writeAttribute(QStringLiteral("cardinality"), QStringLiteral("single"));
    xml.writeAttribute(QStringLiteral("baseType"), QStringLiteral("float"));
    xml.writeStartElement(QStringLiteral("defaultValue"));
    xml.writeTextElement(QStringLiteral("value"), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("itemBody"));
    if (!item.text.isEmpty()) {
        for (const QString& paragraph : item.text.split(QLatin1Char('\n'))) {
            xml.writeTextElement(QStringLiteral("p"), paragraph);
        }
    }
    if (!picturePath.isEmpty()) {
        xml.writeStartElement(QStringLiteral("p"));
        xml.writeEmptyElement(QStringLiteral("img"));
        xml.writeAttribute(QStringLiteral("src"), picturePath);
        xml.writeAttribute(QStringLiteral("alt"), item.pictures.front().name);
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("choiceInteraction"));
    xml.writeAttribute(QStringLiteral("responseIdentifier"), QStringLiteral("RESPONSE"));
    xml.writeAttribute(QStringLiteral("shuffle"), QStringLiteral("false"));
    xml.writeAttribute(QStringLiteral("maxChoices"), QStringLiteral("1"));
    for (size_t k = 0; k < item.options.size(); ++k) {
        // Not writeTextElement, because the identifier has to be written between the start tag and
        // the text.
        xml.writeStartElement(QStringLiteral("simpleChoice"));
        xml.writeAttribute(QStringLiteral("identifier"), choiceId(k));
        xml.writeCharacters(item.options[k].text);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEmptyElement(QStringLiteral("responseProcessing"));
    xml.writeAttribute(
        QStringLiteral("template"),
        QStringLiteral("http://www.imsglobal.org/question/qti_v2p1/rptemplates/map_response"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Number 7 gives Q7, kept in Q7.xml, and RES-Q7 in the manifest. Resources with equal numbers
// would share all three, so the numbers in a package must differ.
QString resourceId(const Resource& r) { return QStringLiteral("Q%1").arg(r.number); }
QString resourceFile(const Resource& r) { return resourceId(r) + QStringLiteral(".xml"); }

// Ends inside the resources start tag: whether it closes as an empty tag or opens a list is known
// only when the batches have come.
QByteArray manifestStart() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.imsglobal.org/xsd/imscp_v1p1 "
           "http://www.imsglobal.org/xsd/qti/qtiv2p1/qtiv2p1_imscpv1p2_v1p0.xsd\" "
           "identifier=\"MANIFEST\">\n"
           "    <metadata>\n"
           "        <schema>QTIv2.1 Package</schema>\n"
           "        <schemaversion>1.0.0</schemaversion>\n"
           "    </metadata>\n"
           "    <organizations/>\n"
           "    <resources";
}

QByteArray manifestResources(const std::vector<Resource>& resources, bool first) {
    // The names are the program's own, in ASCII with nothing to escape.
    Document d(static_cast<qsizetype>(resources.size()) * 200 + 2);
    // The first resource written closes the tag that manifestStart left open. An empty batch
    // writes nothing, so first must stay true until a batch with a resource has come.
    if (first && !resources.empty()) {
        d << ">\n";
    }
    for (const Resource& r : resources) {
        const QByteArray href = resourceFile(r).toLatin1();
        d << "        <resource identifier=\"RES-Q" << qint64{r.number}
          << "\" type=\"imsqti_item_xmlv2p1\" href=\"" << href << "\">\n"
          << "            <file href=\"" << href << "\"/>\n";
        // The picture is a second file of the same resource, beside the item's document.
        if (!r.picture.isEmpty()) {
            d << "            <file href=\"" << r.picture.toLatin1() << "\"/>\n";
        }
        d << "        </resource>\n";
    }
    return std::move(d.bytes());
}

// none must tell whether any batch wrote a resource: true ends the tag still open from
// manifestStart, false closes the list.
QByteArray manifestEnd(bool none) {
    return QByteArray(none ? "/>\n" : "    </resources>\n") + "</manifest>\n";
}

}  // namespace formats
