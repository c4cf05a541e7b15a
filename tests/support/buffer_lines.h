#pragma once

#include "questionfile/codepage.h"
#include "questionfile/outputbuffer.h"

#include <QByteArray>
#include <QStringList>

// The lines an output buffer holds, read back from its bytes (each line ended
// by CR LF, those kept on disk included), for tests that compare them with the
// lines appended; nothing when those on disk cannot be read back.
inline QStringList bufferLines(const questionfile::OutputBuffer& buffer) {
    QStringList lines;
    const QByteArray bytes = buffer.fileBytes().value_or(QByteArray());
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        lines.append(codepage::decode(bytes.sliced(start, end - start)));
        start = end + 2;
    }
    return lines;
}
