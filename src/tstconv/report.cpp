/*
 * Words the pieces of a conversion's report: a question's line, the characters refused, the
 * input's name and a failed write. The functions return text and print nothing; writeError also
 * asks the disk for its free space.
 */
#include "report.h"

#include "questionfile/codepage.h"
#include "tstconv/formats/text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

namespace tstconv {

QString reportLine(int number, const QString& name, const QString& text, const QString& what) {
    // The space belongs to the name, so a question without one gives "Question 3 (" with no gap
    // left over.
    const QString named = name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name);
    return QCoreApplication::translate("convert", "Question %1%2 (%3): %4")
        .arg(number)
        .arg(named, formats::firstWords(text), what);
}

QString refusedCharacters(const QString& text, bool lineBreaks) {
    QStringList named;
    const auto accepted = [lineBreaks](char32_t c) {
        return (lineBreaks && c == U'\n') || codepage::isFieldCharacter(c);
    };
    for (const char32_t c : codepage::refusedCharacters(text, accepted)) {
        const QString shown = c >= 0x20 && c != 0x7F ? QString::fromUcs4(&c, 1) : QString();
        named << QStringLiteral("\"%1\" (U+%2)")
                     .arg(shown)
                     .arg(uint(c), 4, 16, QLatin1Char('0'))
                     .toUpper();
    }
    return named.join(QStringLiteral(", "));
}

QString reportedFileName(const QString& path) {
    return path.startsWith(u"/proc/self/fd/") ? path : QFileInfo(path).fileName();
}

QString writeError(const QString& path, qint64 size, const QString& error) {
    // The writer's words for bytes that did not all reach the disk.
    if (error != u"Stream write error") {
        return error;
    }
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // Free space is measured after the failure: 1000 bytes free for 5000 needed blames the disk,
    // while 5000 or more falls through to the general message.
    if (disk.isValid() && disk.bytesAvailable() < size) {
        return QCoreApplication::translate(
                   "convert",
                   "%1 cannot be written: no space left on the disk (%2 bytes free, %3 "
                   "needed)")
            .arg(path)
            .arg(disk.bytesAvailable())
            .arg(size);
    }
    return QCoreApplication::translate("convert", "%1 cannot be written: %2").arg(path, error);
}

}  // namespace tstconv
