// libexpat's tokens read as Qt's reader reads: every token a reader sees is
// the same, and what they would not read alike is not read at all.
#include "tstconv/formats/xmltokens.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// What a reader sees of the document through readNext: each start element
// with its namespace and attributes, each end, the text between two tags as
// one (comments and instructions left out), and the error if any.
template <typename Reader>
QStringList tokensOf(Reader& xml) {
    QStringList seen;
    QString text;
    // Text arrives in pieces, for instance around a CDATA section, and two readers may cut it
    // differently. The pieces gather in text and are listed as one only when a tag or another
    // listed token comes. Empty text leaves no item.
    auto flush = [&] {
        if (!text.isEmpty()) {
            seen << QStringLiteral("text[%1]").arg(text);
            text.clear();
        }
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            // Appended at once, as a copy, because the view that text() gives is good only until
            // the reader moves on.
            text += xml.text();
            continue;
        }
        if (token == QXmlStreamReader::Comment ||
            token == QXmlStreamReader::ProcessingInstruction) {
            // Goes on without a flush, so text on both sides of a comment or an instruction joins:
            // "x<!-- c --> y" is seen as "x y".
            continue;
        }
        flush();
        if (token == QXmlStreamReader::StartElement) {
            // The namespace stands in place of the prefix, so <w:p> under xmlns:w="urn:w" is
            // listed as "<{urn:w}p". One arg call fills both places, so a "%1" inside a value
            // would not be replaced in its turn.
            QString element = QStringLiteral("<{%1}%2").arg(xml.namespaceUri(), xml.name());
            for (const auto& a : xml.attributes()) {
                element += QStringLiteral(" {%1}%2=%3").arg(a.namespaceUri(), a.name(), a.value());
            }
            seen << element;
        } else if (token == QXmlStreamReader::EndElement) {
            seen << QStringLiteral("</{%1}%2").arg(xml.namespaceUri(), xml.name());
        } else {
            // The document's start and end, and Invalid after an error, are listed by their enum
            // number, so a reader that leaves one out or adds one gives another list.
            seen << QString::number(token);
        }
    }
    if (xml.hasError()) {
        seen << QStringLiteral("error");
    }
    return seen;
}

// What a reader sees through the calls that take an element at once: <t>'s
// text with its children's, <skip> skipped, <v>'s attribute "a" looked up.
template <typename Reader>
void elementsOf(Reader& xml, QStringList& seen) {
    // Returns false at the end tag of the element being read, which is what ends each level of the
    // recursion below. Each branch must therefore leave the reader at the end of the element it
    // took, or the siblings would be misread.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();  // Qt's reader reads over its view
        if (name == u"t") {
            // Children's text is put in its place: <t>a<i>b<j>c</j></i>d</t> gives "t[abcd]".
            seen << QStringLiteral("t[%1]").arg(
                xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"plain") {
            // With no behaviour given, a child element is an error. After it readNextStartElement
            // returns false on all levels, so in "<d><plain>a<b/>c</plain><after/></d>" the
            // element <after> is not listed.
            seen << QStringLiteral("plain[%1]").arg(xml.readElementText());
        } else if (name == u"skip") {
            xml.skipCurrentElement();
            seen << QStringLiteral("skipped");
        } else {
            // Looks up "a" once as written without a prefix and once by namespace, so a="1"
            // n:a="2" must give 1 and 2, and a missing attribute gives empty text. This has to
            // come before the recursion, which moves the reader on to other elements.
            seen << QStringLiteral("%1 a=%2 n:a=%3")
                        .arg(name, xml.attributes().value(QLatin1String("a")),
                             xml.attributes().value(QStringLiteral("urn:n"), QLatin1String("a")));
            elementsOf(xml, seen);
            seen << QStringLiteral("/%1").arg(name);
        }
    }
}

// Starts the list for the recursive overload and closes it with "end" or with the error's text, so
// the two readers must agree on the wording of an error too.
template <typename Reader>
QStringList elementsOf(Reader& xml) {
    QStringList seen;
    elementsOf(xml, seen);
    seen << (xml.hasError() ? QStringLiteral("error ") + xml.errorString() : QStringLiteral("end"));
    return seen;
}

struct TokensCase {
    // Becomes the last part of the test's name, so it holds only letters and digits and differs
    // from case to case.
    const char* name;
    QByteArray document;
};

class XmlTokensRead : public ::testing::TestWithParam<TokensCase> {};

TEST_P(XmlTokensRead, AsQtsReader) {
    const QByteArray& document = GetParam().document;
    QXmlStreamReader qt(document);
    formats::XmlTokens tokens(document);
    // Checked first, since a refused document yields only an error and the lists would then differ
    // without saying why.
    ASSERT_TRUE(tokens.isRead());
    const QStringList expected = tokensOf(qt);
    // The documents have to be well-formed, or two lists cut short by an error could agree.
    // UnexpectedElementInPlainText passes here as well, because its error comes from
    // readElementText and not from the document.
    ASSERT_FALSE(qt.hasError()) << qPrintable(qt.errorString());
    EXPECT_EQ(tokensOf(tokens).join(u'|').toStdString(), expected.join(u'|').toStdString());
}

TEST_P(XmlTokensRead, ElementsAsQtsReader) {
    const QByteArray& document = GetParam().document;
    QXmlStreamReader qt(document);
    formats::XmlTokens tokens(document);
    // Qt's errors are not ruled out here as they are above: the unexpected element is meant to
    // raise one, and its text is compared.
    EXPECT_EQ(elementsOf(tokens).join(u'|').toStdString(), elementsOf(qt).join(u'|').toStdString());
}

// Namespaces rebinds n and w on inner elements and uses w again afterwards, so a binding must end
// with its element: the last <w:z/> is in urn:w, not urn:inner. An attribute without a prefix
// takes no default namespace. In AttributesNormalized a literal tab or line break becomes a space
// by XML's rules, while &#10; stays a line feed.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlTokensRead,
    ::testing::Values(
        TokensCase{"Namespaces",
                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<w:d xmlns:w="urn:w" xmlns="urn:default" xmlns:n="urn:n">)"
                   R"(<w:p w:val="1" a="2" n:a="3"><w:t>x</w:t></w:p><e a="b"/>)"
                   R"(<n:x xmlns:n="urn:other" n:a="4" xml:space="preserve"/>)"
                   R"(<w:y xmlns:w="urn:inner" xmlns=""><z w:a="5"/></w:y><w:z/></w:d>)"},
        TokensCase{"Text",
                   "<d>\r\n a &amp; &lt;b&gt; &#1073;&#x431; "
                   "<![CDATA[<c>&amp;]]> x<!-- c --> y<?pi z?> \xD0\x91\xD0\xB2 \r z\n</d>"},
        TokensCase{"AttributesNormalized",
                   "<d a=\"x\ty\r\nz &#10; &quot;&apos;\" b='\xD0\x91'><t a=\"1\">t</t></d>"},
        TokensCase{"ByteOrderMark", "\xEF\xBB\xBF<d><t>x</t></d>"},
        TokensCase{"Elements",
                   "<d><t>a<i>b<j>c</j></i>d</t><skip><x><y/></x>z</skip>"
                   "<v a=\"1\" xmlns:n=\"urn:n\" n:a=\"2\"><plain>p&amp;</plain>"
                   "<t/></v></d>"},
        TokensCase{"UnexpectedElementInPlainText", "<d><plain>a<b/>c</plain><after/></d>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QByteArray document;
};

class XmlTokensRefused : public ::testing::TestWithParam<RefusedCase> {};

// Left to Qt's reader, which says what is wrong with it, or reads it as it does.
TEST_P(XmlTokensRefused, IsNotRead) {
    formats::XmlTokens tokens(GetParam().document);
    EXPECT_FALSE(tokens.isRead());
    // The very first call gives Invalid, with no StartDocument before it, so a caller's loop ends
    // without having seen a part of the document.
    EXPECT_EQ(tokens.readNext(), QXmlStreamReader::Invalid);
    EXPECT_TRUE(tokens.hasError());
    EXPECT_TRUE(tokens.atEnd());
    EXPECT_FALSE(tokens.readNextStartElement());
}

// Some of these are well-formed, such as a document type or a Cyrillic name, and are refused all
// the same. The sizes given to QByteArray keep the zero bytes, at which a plain literal would be
// cut. \xC0\xAF is an overlong form of "/", which UTF-8 forbids. In OneNamespaceTwice a:x and b:x
// are both x in urn:w, so one attribute stands twice.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlTokensRefused,
    ::testing::Values(RefusedCase{"DocumentType", "<!DOCTYPE d><d/>"},
                      RefusedCase{"Entity", "<!DOCTYPE d [<!ENTITY e \"x\">]><d>&e;</d>"},
                      RefusedCase{"UndeclaredEntity", "<d>&e;</d>"},
                      RefusedCase{"OtherEncoding",
                                  "<?xml version=\"1.0\" encoding=\"windows-1251\"?><d/>"},
                      RefusedCase{"OtherVersion", "<?xml version=\"1.1\"?><d/>"},
                      RefusedCase{"Utf16", QByteArray("\xFF\xFE<\0d\0/\0>\0", 10)},
                      RefusedCase{"ZeroByte", QByteArray("<d>\0</d>", 8)},
                      RefusedCase{"NameNotAscii", "<d><\xD0\xB0/></d>"},
                      RefusedCase{"AttributeNameNotAscii", "<d \xD0\xB0=\"1\"/>"},
                      RefusedCase{"NotUtf8", "<d>\xC0\xAF</d>"},
                      RefusedCase{"Unclosed", "<d><p></d>"}, RefusedCase{"Truncated", "<d><p>"},
                      RefusedCase{"UndeclaredPrefix", "<d><w:p/></d>"},
                      RefusedCase{"UndeclaredAttributePrefix", "<d w:a=\"1\"/>"},
                      RefusedCase{"PrefixOutOfScope", "<d><e xmlns:w=\"urn:w\"/><w:p/></d>"},
                      RefusedCase{"PrefixUndeclared", "<d xmlns:w=\"\"/>"},
                      RefusedCase{"TwoColons", "<d xmlns:w=\"urn:w\"><w:p:q/></d>"},
                      RefusedCase{"OneNamespaceTwice",
                                  "<d xmlns:a=\"urn:w\" xmlns:b=\"urn:w\" a:x=\"1\" b:x=\"2\"/>"},
                      RefusedCase{"XmlPrefixBound", "<d xmlns:xml=\"urn:w\"/>"},
                      RefusedCase{"TwoRoots", "<d/><e/>"}, RefusedCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader's own error ends the tokens as it ends Qt's reader.
TEST(XmlTokens, RaisedErrorEndsTheReading) {
    formats::XmlTokens tokens(QByteArray("<d><p/><q/></d>"));
    // Enters <d>, so that <p/> and <q/> are still unread when the error is raised. Without the
    // error the next call would stop at <p/>.
    ASSERT_TRUE(tokens.readNextStartElement());
    tokens.raiseError(QStringLiteral("too deep"));
    EXPECT_TRUE(tokens.atEnd());
    EXPECT_EQ(tokens.errorString(), QStringLiteral("too deep"));
    EXPECT_FALSE(tokens.readNextStartElement());
    EXPECT_EQ(tokens.readNext(), QXmlStreamReader::Invalid);
}

}  // namespace
