// The plain-text form's reader on arbitrary bytes: no crash, no hang, and a
// text that reads without errors is written back by the writer so that it
// reads as the same questions again.
#include "fuzz_checks.h"

#include "tstconv/formats/plaintext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // As a question file's rule: no line break and no end mark inside a text.
    const formats::TextRule rule = [](QStringView text) {
        return text.contains(u'\r') || text.contains(u'\n') ||
                       text.contains(QChar(formats::endMark))
                   ? QStringLiteral("refused")
                   : QString();
    };
    const formats::PlainReading reading = formats::readPlainText(bytes, rule);
    if (!reading.errors.empty()) {
        return 0;
    }
    const formats::PlainReading again =
        formats::readPlainText(formats::writePlainText(reading.questions), rule);
    require(again.errors.empty(), "what the writer writes reads without errors");
    require(again.questions.size() == reading.questions.size(),
            "every question written reads back as one");
    for (size_t i = 0; i < reading.questions.size(); ++i) {
        require(again.questions[i] == reading.questions[i], "a question reads back as it was");
    }
    return 0;
}
