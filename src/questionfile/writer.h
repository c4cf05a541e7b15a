#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtContainerFwd>

#include <functional>
#include <optional>

namespace questionfile {

// The outcome of a write. error is the text for the default error box, which adds the full
// stop itself; it is empty when ok.
struct WriteResult {
    bool ok = false;
    QString error;
    // The records kept on disk no longer held what was written to them: nothing was written.
    bool keptRecordsChanged = false;
};

class OutputBuffer;

// Writes lines to the file at path (used as given, no extension added): each line in
// Windows-1251, followed by CR LF, the last one included. The bytes go to a temporary file
// beside the file, which then takes its place: the path holds the old file whole or the new one
// whole at every instant, and on failure the old file stays as it was, so the caller can keep
// the lines and try another path. An existing file that holds anything is kept as its backup,
// path~, and an older backup with other bytes as the next path.~N~ (backups.h). Refused before
// anything is written: a target that is not a regular file (a folder, a pipe, a device, a socket, a
// symlink loop), a target that is one of the untouchable files (the pictures of the questions), and
// lines with a line break or a character that Windows-1251 has no byte for.
WriteResult writeQuestionFile(const QString& path, const QStringList& lines,
                              const QStringList& untouchable = {});

// Why a write to path is bound to fail whatever the lines, as the error text of a failed write;
// nothing when it may succeed. For the moment the author chooses the file: a pipe, a device,
// a folder, a symlink loop, a file in the folder of the recovery journals or in a folder that
// does not exist. The write itself makes every check again.
std::optional<QString> refusedQuestionFile(const QString& path);

// Writes bytes already made to the file at path, with every guarantee and refusal of
// writeQuestionFile: whole or not at all, the old content kept as path~, no special file, none
// of the untouchable files.
WriteResult writeFileBytes(const QString& path, const QByteArray& bytes,
                           const QStringList& untouchable = {});

// The same write for the complete records of buffer, read back from the disk where it keeps
// them there: records changed since they were written fail the write, and say so.
WriteResult writeCompleteRecords(const QString& path, const OutputBuffer& buffer,
                                 const QStringList& untouchable = {});

// The same write for bytes that write puts at the new file as they are made (from its start,
// with seeks where it must), so that a large output is never held whole: write says false
// when they are not all written, and the write then fails with nothing at path.
WriteResult writeFileWith(const QString& path, const std::function<bool(int fd)>& write,
                          const QStringList& untouchable = {});

}  // namespace questionfile
