// The document readers on arbitrary bytes: no crash, no hang, and what the
// question finder makes of the paragraphs holds. FUZZ_DOCUMENT, set by the
// build, picks the reader: the bytes are the body of a Word document
// (word/document.xml, beside styles and numbering of its own) or the content
// of an OpenDocument text, in a package made around them, so that the
// fuzzer works on the XML rather than on the zip.
#include "fuzz_checks.h"

#include "tstconv/formats/docx.h"
#include "tstconv/formats/odt.h"
#include "tstconv/formats/zippackage.h"

#include <QCoreApplication>

namespace {

// Puts each input into a package, reads it twice with different piece sizes and requires the same
// result, then checks the paragraphs and the questions found in them. For a Word document only the
// body varies, and the parts around it are fixed. An input that the reader refuses ends after the
// comparison, since a refusal is a valid outcome. A package that cannot be written becomes empty
// bytes, which go to the reader like any other input.
QByteArray packaged(std::vector<std::pair<QString, QByteArray>> files) {
    QString error;
    return formats::writeZip(files, &error).value_or(QByteArray());
}

// pieceBytes 1 cuts a part at every place it may be cut.
formats::DocumentReading readDocxBody(const QByteArray& body, qsizetype pieceBytes) {
    // Targets count from the word folder, so styles.xml is word/styles.xml in the package below. A
    // body that uses the id "i" reaches the picture.
    static const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/styles\" Target=\"styles.xml\"/><Relationship Id=\"n\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
        "Target=\"numbering.xml\"/><Relationship Id=\"i\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/a.png\"/></Relationships>";
    // Style L is based on itself, so a reader that follows basedOn without a stop would hang here.
    // It also puts its paragraphs in list 1.
    static const QByteArray styles =
        "<w:styles xmlns:w=\"w\"><w:style w:styleId=\"Strong\"><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:styleId=\"L\"><w:basedOn w:val=\"L\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/>"
        "</w:numPr></w:pPr></w:style></w:styles>";
    // List 1 leads to abstractNum 0, which numbers level 0 in decimal and level 1 in Russian
    // letters. Style L can thus give a paragraph a number that its own XML does not mention.
    static const QByteArray numbering =
        "<w:numbering xmlns:w=\"w\"><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\">"
        "<w:numFmt w:val=\"decimal\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:numFmt "
        "w:val=\"russianLower\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
        "w:val=\"0\"/></w:num></w:numbering>";
    return formats::readDocx(packaged({{QStringLiteral("word/document.xml"), body},
                                       {QStringLiteral("word/_rels/document.xml.rels"), rels},
                                       {QStringLiteral("word/styles.xml"), styles},
                                       {QStringLiteral("word/numbering.xml"), numbering},
                                       {QStringLiteral("word/media/a.png"), "png"}}),
                             pieceBytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are static. The object is never deleted, because it serves every input of the process.
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = [&bytes](qsizetype pieceBytes) {
        // Any value other than "odt" picks the Word reader.
        return QByteArrayView(FUZZ_DOCUMENT) == "odt"
                   ? formats::readOdt(packaged({{QStringLiteral("content.xml"), bytes}}),
                                      pieceBytes)
                   : readDocxBody(bytes, pieceBytes);
    };
    const formats::DocumentReading document = read(formats::xmlPieceBytes);
    const formats::DocumentReading cut = read(1);
    // Stands before the return on an error, so that a refused input must also be refused with the
    // same message in both readings.
    require(cut.error == document.error && cut.paragraphs == document.paragraphs,
            "a part reads alike cut into slices and whole");
    if (!document.error.isEmpty()) {
        return 0;
    }
    for (size_t i = 0; i < document.paragraphs.size(); ++i) {
        require(document.paragraphs[i].number == static_cast<int>(i) + 1,
                "paragraphs are numbered from 1 in order");
    }
    const formats::Reading reading = formats::itemsOfDocument(document.paragraphs);
    // A question that cannot be taken carries its own refusal, so the reading as a whole has no
    // error, even for a document without paragraphs.
    require(reading.error.isEmpty(), "the question finder fails no document");
    for (size_t i = 0; i < reading.items.size(); ++i) {
        const formats::Item& item = reading.items[i];
        require(item.number == static_cast<int>(i) + 1, "questions are numbered from 1 in order");
        // A place is the pilcrow sign and a paragraph number: "¶12" gives 12, which needs at least
        // 12 paragraphs. Text that is no number gives 0 and fails the lower bound.
        const int paragraph = item.place.mid(1).toInt();
        require(item.place.startsWith(QChar(0x00B6)) && paragraph >= 1 &&
                    paragraph <= static_cast<int>(document.paragraphs.size()),
                "every question is placed at a paragraph of the document");
        // The options of a refused question are not checked.
        if (item.refusal.isEmpty()) {
            bool right = false;
            for (const formats::ItemOption& option : item.options) {
                require(option.value == 0 || option.value == 1, "an option is right or wrong");
                // Several right options are allowed: values 0, 1, 1 pass. Values 0, 0 fail below,
                // and so does a question without options.
                right = right || option.value == 1;
            }
            require(right, "a question taken has a right option");
        }
    }
    return 0;
}
