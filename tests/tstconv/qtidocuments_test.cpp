// The documents of a QTI package are written as text by the program itself:
// the very bytes that QXmlStreamWriter gives for the same item or manifest.
#include "tstconv/formats/qtidocuments.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using formats::Item;
using formats::Resource;

// Every character that the writer takes as it is or escapes, in one text.
QString everyPlainCharacter() {
    QString text;
    // The loop ends before 0xFFFE, since 0xFFFE and 0xFFFF are no characters in XML and have the
    // nonCharacter case to themselves. The bound also lets a char16_t counter stop: one that had
    // to pass 0xFFFF would wrap to 0 and go on for ever.
    for (char16_t c = 0x20; c < 0xFFFE; ++c) {
        // The surrogates, 0xD800 to 0xDFFF, stand for a character only in pairs. One of them alone
        // would make this text another loneSurrogate case; whole pairs are tried by supplementary.
        if (c < 0xD800 || c >= 0xE000) {
            text += QChar(c);
        }
    }
    // Of the characters below 0x20, XML 1.0 allows tab, line feed and carriage return. The line
    // feed is not added here; the paragraphs case has it.
    return text + QStringLiteral("\t\r");
}

Item item(const QString& text, std::vector<formats::ItemOption> options) {
    Item made;
    made.number = 17;
    made.points = true;
    made.text = text;
    made.options = std::move(options);
    return made;
}

struct DocumentCase {
    const char* name;
    Item item;
    QString picturePath{};
};

// Only the picture's own name changes from case to case; the path is fixed. What the cases try is
// how that name is written: with nothing to escape, with characters to escape, or with one that
// the writer drops.
DocumentCase pictured(const char* name, const QString& pictureName) {
    Item made = item(QStringLiteral("Что на рисунке?"), {{QStringLiteral("кот"), 1}});
    made.pictures = {{pictureName, QByteArray("\x89PNG", 4)}};
    return {name, made, QStringLiteral("pictures/Q17.png")};
}

class ItemDocuments : public ::testing::TestWithParam<DocumentCase> {};

// Both functions get the same item, identifier and path, and the whole byte arrays are compared,
// so a difference in escaping, indentation or line ends fails too.
TEST_P(ItemDocuments, AreTheWritersOwn) {
    const DocumentCase& c = GetParam();
    const QString id = QStringLiteral("Q%1").arg(c.item.number);
    EXPECT_EQ(formats::itemDocument(c.item, id, c.picturePath),
              formats::writtenItemDocument(c.item, id, c.picturePath));
}

std::vector<formats::ItemOption> manyOptions(int count) {
    std::vector<formats::ItemOption> options;
    for (int k = 0; k < count; ++k) {
        // The scores run from -3 to 3 and begin again: k = 0 gives -3, k = 6 gives 3 and k = 7
        // gives -3. So negative, zero and positive scores all occur among forty options.
        options.push_back({QStringLiteral("вариант %1").arg(k), static_cast<double>(k % 7 - 3)});
    }
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemDocuments,
    ::testing::Values(
        DocumentCase{"cyrillic",
                     item(QStringLiteral("Вопрос 3. Какой ответ верен?"),
                          {{QStringLiteral("ответ 1"), 1}, {QStringLiteral("ответ 2"), 2}})},
        DocumentCase{"markup",
                     item(QStringLiteral("x < 5 && y > \"7\" ]]> 'a'"),
                          {{QStringLiteral("<b>&amp;</b>"), 0}, {QStringLiteral("\"\""), 1}})},
        DocumentCase{"paragraphs",
                     item(QStringLiteral("\nпервый\n\nтретий \t табуляция\rвозврат\n"),
                          {{QString(), 0}, {QStringLiteral("\t"), 1}})},
        DocumentCase{"noText", item(QString(), {{QStringLiteral("a"), 1}})},
        DocumentCase{"noOptions", item(QStringLiteral("Без вариантов"), {})},
        DocumentCase{"scores", item(QStringLiteral("Баллы"), {{QStringLiteral("a"), -2147483648.0},
                                                              {QStringLiteral("b"), 2147483647.0},
                                                              {QStringLiteral("c"), 0}})},
        // Past Z the identifiers are the characters that follow it.
        DocumentCase{"fortyOptions", item(QStringLiteral("Сорок"), manyOptions(40))},
        DocumentCase{"everyCharacter", item(everyPlainCharacter(), {{everyPlainCharacter(), 1}})},
        DocumentCase{"supplementary", item(QString::fromUcs4(U"\U0001F600 \U00010348"),
                                           {{QString::fromUcs4(U"\U0001F600"), 1}})},
        // Characters the writer drops: the writer makes the whole document.
        DocumentCase{"controlCharacter",
                     item(QStringLiteral("звонок\a и \x1F"), {{QStringLiteral("a"), 1}})},
        DocumentCase{"nonCharacter",
                     item(QStringLiteral("a"), {{QString(QChar(0xFFFE)) + QChar(0xFFFF), 1}})},
        DocumentCase{"loneSurrogate", item(QString(QChar(0xD800)), {{QStringLiteral("a"), 1}})},
        pictured("picture", QStringLiteral("рисунок 1.png")),
        pictured("pictureNameToEscape", QStringLiteral("a\"b&c<d>e\tf\ng\rh.png")),
        pictured("pictureNameDropped", QStringLiteral("a\x01.png"))),
    [](const auto& info) { return std::string(info.param.name); });

// The manifest as QXmlStreamWriter makes it whole.
QByteArray writtenManifest(const std::vector<Resource>& resources) {
    const QString cp = QStringLiteral("http://www.imsglobal.org/xsd/imscp_v1p1");
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Namespaces declared before an element is open are held for the next start tag, so both land
    // on manifest.
    xml.writeDefaultNamespace(cp);
    xml.writeNamespace(xsi, QStringLiteral("xsi"));
    xml.writeStartElement(cp, QStringLiteral("manifest"));
    xml.writeAttribute(
        xsi, QStringLiteral("schemaLocation"),
        cp +
            QStringLiteral(" http://www.imsglobal.org/xsd/qti/qtiv2p1/qtiv2p1_imscpv1p2_v1p0.xsd"));
    xml.writeAttribute(QStringLiteral("identifier"), QStringLiteral("MANIFEST"));
    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeTextElement(QStringLiteral("schema"), QStringLiteral("QTIv2.1 Package"));
    xml.writeTextElement(QStringLiteral("schemaversion"), QStringLiteral("1.0.0"));
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("organizations"));
    // With no resources the writer closes this element as an empty one, in a single tag. What ends
    // the manifest thus depends on whether any resource came, and manifestEnd is told so.
    xml.writeStartElement(QStringLiteral("resources"));
    for (const Resource& r : resources) {
        xml.writeStartElement(QStringLiteral("resource"));
        xml.writeAttribute(QStringLiteral("identifier"), QStringLiteral("RES-Q%1").arg(r.number));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("imsqti_item_xmlv2p1"));
        xml.writeAttribute(QStringLiteral("href"), QStringLiteral("Q%1.xml").arg(r.number));
        // An empty element takes attributes until the next thing is written, so the href below
        // goes to file and not to resource. It needs no writeEndElement of its own.
        xml.writeEmptyElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("href"), QStringLiteral("Q%1.xml").arg(r.number));
        if (!r.picture.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("file"));
            xml.writeAttribute(QStringLiteral("href"), r.picture);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

struct ManifestCase {
    const char* name;
    std::vector<std::vector<Resource>> batches;
};

class Manifests : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(Manifests, AreTheWritersOwn) {
    QByteArray manifest = formats::manifestStart();
    std::vector<Resource> all;
    for (const std::vector<Resource>& batch : GetParam().batches) {
        // The flag says that no resource has been written yet, not that this is the first batch:
        // after an empty batch the next still gets true. It must therefore be worked out before
        // the batch is added to all.
        manifest += formats::manifestResources(batch, all.empty());
        all.insert(all.end(), batch.begin(), batch.end());
    }
    manifest += formats::manifestEnd(all.empty());
    EXPECT_EQ(manifest, writtenManifest(all));
}

std::vector<Resource> numbered(int from, int to) {
    std::vector<Resource> resources;
    for (int n = from; n <= to; ++n) {
        // A number divisible by 3 has a picture, so numbered(1, 4) gives one only to 3.
        resources.push_back(
            {n, n % 3 == 0 ? QStringLiteral("pictures/Q%1.png").arg(n) : QString()});
    }
    return resources;
}

// The batches of one case must join without a trace: several splits 1 to 12 into 1 to 5, nothing,
// and 6 to 12, and expects the manifest of twelve resources written at once. In sharedPicture two
// resources name one picture, and each still lists it as its own file.
INSTANTIATE_TEST_SUITE_P(
    Batches, Manifests,
    ::testing::Values(ManifestCase{"none", {}}, ManifestCase{"emptyBatches", {{}, {}}},
                      ManifestCase{"one", {{{1, QString()}}}},
                      ManifestCase{"afterAnEmptyBatch", {{}, numbered(1, 4)}},
                      ManifestCase{"several", {numbered(1, 5), {}, numbered(6, 12)}},
                      ManifestCase{"sharedPicture",
                                   {{{1, QStringLiteral("pictures/Q1.bmp")},
                                     {2, QStringLiteral("pictures/Q1.bmp")},
                                     {3, QStringLiteral("pictures/Q3")}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
