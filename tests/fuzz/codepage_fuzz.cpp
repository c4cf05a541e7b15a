// The Windows-1251 checks and conversions on arbitrary input: the checks agree
// with each other and with the conversion, and a conversion there and back
// gives the input again.
#include "fuzz_checks.h"

#include "questionfile/codepage.h"

#include <QByteArray>

#include <optional>

namespace {

// The input as text, in UTF-16 units.
void checkText(const QString& text) {
    const std::optional<QByteArray> bytes = codepage::encode(text);
    require(bytes.has_value() == codepage::canHold(text), "encode succeeds exactly when canHold");
    if (!text.isValidUtf16()) {
        require(!bytes, "a text with a lone surrogate has no bytes");
    }
    bool everyUnit = true;
    for (const QChar c : text) {
        everyUnit = everyUnit && codepage::isFieldCharacter(c.unicode());
    }
    require(codepage::isFieldText(text) == everyUnit,
            "isFieldText holds exactly when isFieldCharacter holds for every unit");
    if (bytes) {
        require(bytes->size() == text.size(), "one byte for each character");
        require(codepage::decode(*bytes) == text, "decode(encode(text)) is the text");
    }
}

// The input as Windows-1251 bytes.
void checkBytes(const QByteArray& bytes) {
    const QString text = codepage::decode(bytes);
    if (bytes.contains('\x98')) {
        require(text.isNull(), "0x98 is no character, so its bytes have no text");
        return;
    }
    require(text.size() == bytes.size(), "one character for each byte");
    require(codepage::encode(text) == bytes, "encode(decode(bytes)) is the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkText(unitsOf(data, size));
    checkBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
