// The Aiken, Moodle XML and QTI readers on arbitrary bytes: no crash, no hang
// (however deep the elements nest) and a reading that holds together.
// FUZZ_IMPORT, set by the build, picks the reader; for QTI the bytes are one
// item's document in a package made around it, so that the fuzzer works on
// the XML rather than on the zip.
#include "fuzz_checks.h"

#include "tstconv/formats/aiken.h"
#include "tstconv/formats/moodlexml.h"
#include "tstconv/formats/qti.h"
#include "tstconv/formats/zippackage.h"

#include <QGuiApplication>

#include <cstring>

namespace {

formats::Reading readQtiItem(const QByteArray& item) {
    static const QByteArray manifest =
        "<manifest xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" identifier=\"m\">"
        "<resources><resource identifier=\"r\" type=\"imsqti_item_xmlv2p1\" href=\"i.xml\"/>"
        "</resources></manifest>";
    static const QByteArray picture = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/"
        "pLvAAAAAElFTkSuQmCC");
    QString error;
    const std::optional<QByteArray> package =
        formats::writeZip({{QStringLiteral("imsmanifest.xml"), manifest},
                           {QStringLiteral("i.xml"), item},
                           {QStringLiteral("a.png"), picture}},
                          &error);
    require(package.has_value(), "the package is made");
    return formats::readQti(*package);
}

formats::Reading readOne(const QByteArray& bytes) {
    if (std::strcmp(FUZZ_IMPORT, "aiken") == 0) {
        return formats::readAiken(bytes);
    }
    if (std::strcmp(FUZZ_IMPORT, "moodlexml") == 0) {
        return formats::readMoodleXml(bytes);
    }
    return readQtiItem(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // HTML texts go through Qt's HTML reader, which wants an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_import";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const formats::Reading reading = readOne(bytes);
    require(reading.error.isEmpty() || reading.items.empty(),
            "a file that is refused has no questions");
    for (size_t i = 0; i < reading.items.size(); ++i) {
        const formats::Item& item = reading.items[i];
        require(item.number == static_cast<int>(i) + 1, "the questions are numbered in order");
        for (const QString& note : item.notes) {
            require(!note.isEmpty(), "a note says something");
        }
        for (const formats::Picture& picture : item.pictures) {
            require(!picture.bytes.isEmpty() || !picture.source.isEmpty(),
                    "a picture has bytes or a name to find it by");
        }
    }
    return 0;
}
