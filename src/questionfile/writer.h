#pragma once

#include <QString>
#include <QtContainerFwd>

namespace questionfile {

// The outcome of a write. error is the text for the default error box, which adds the full
// stop itself; it is empty when ok.
struct WriteResult {
    bool ok = false;
    QString error;
};

// Writes lines to the file at path (used as given, no extension added): each line in
// Windows-1251, followed by CR LF, the last one included. An existing file is replaced
// entirely on success and left as it was on failure, so the caller can keep the lines and try
// another path; only a target that must be written in place (a device or a pipe, or a file in a
// folder that takes no new file) can be cut short by a failure. Nothing is written when a line
// holds a line break or a character that Windows-1251 has no byte for.
WriteResult writeQuestionFile(const QString& path, const QStringList& lines);

}  // namespace questionfile
