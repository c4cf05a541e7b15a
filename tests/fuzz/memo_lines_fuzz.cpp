// The displayed lines of the question field on arbitrary text at arbitrary
// widths: laid out without a crash, they are the text less its line breaks,
// and no line holds one.
#include "fuzz_checks.h"

#include "platform/tapplication.h"
#include "platform/tmemo.h"

#include <QApplication>

namespace {

TMemo* field = nullptr;
QtMessageHandler passOn = nullptr;

// What ends a paragraph when the field takes text (CR LF, CR, LF, U+2029, and
// the frame marks U+FDD0 and U+FDD1), and U+2028, which ends a displayed line.
bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// The font database notes each script it finds no font for, and random text
// has them all.
void withoutFontNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains(QLatin1String("OpenType support missing"))) {
        passOn(type, context, message);
    }
}

QString withoutBreaks(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        if (!isBreak(c)) {
            kept += c;
        }
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // One application and one field for the whole run; neither ever goes.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    passOn = qInstallMessageHandler(withoutFontNotes);
    static int argc = 1;
    static char name[] = "fuzz_memo_lines";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    useWindowStyle();
    field = new TMemo(nullptr);
    return 0;
}

// The first byte sets the field's width, 0 to 765 pixels: from no room at all
// (where the field does not wrap) through a character a line to wider than
// most lines. The rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    field->resize(3 * data[0], 89);
    const QString text = unitsOf(data + 1, size - 1);
    field->SetText(text);
    const QStringList lines = field->Lines();
    for (const QString& line : lines) {
        for (const QChar c : line) {
            require(!isBreak(c), "a displayed line holds no line break");
        }
    }
    require(lines.join(QString()) == withoutBreaks(text),
            "the displayed lines are the text less its line breaks");
    return 0;
}
