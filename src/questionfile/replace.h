#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The safe replace of a file by new bytes, for every output of both programs: the rules of the
// disk (disk.h) applied to a file that already has readers.
namespace questionfile::disk {

// Why a replace stopped; the file at the path is then as it was.
struct ReplaceFailure {
    enum class Step {
        Target,  // no new file could be made beside it, or given its name
        Write,   // the new bytes did not all reach the disk
        Backup,  // the old content could not be kept
    };
    Step step;
    int error = 0;   // errno; 0 for a write that fell short
    QString backup;  // Step::Backup: the backup that could not be made
};

// Replaces the file at path by bytes: a new file beside it (beside the file a symlink leads
// to, so the link stays), with the old file's permissions, written and synced, the old content
// kept as path~ (and an older path~ numbered, backups.h), then renamed into place and the folder
// synced. At every instant the path holds the old file whole or the new one whole; the file is
// never written in place, so a folder that takes no new file makes the replace fail. What a killed
// replace left in the folder is removed first.
std::optional<ReplaceFailure> replaceFile(const QString& path, QByteArrayView bytes);
// The same replace for bytes that write puts at the new file as they are made (NewFile::fill).
std::optional<ReplaceFailure> replaceFile(const QString& path,
                                          const std::function<bool(int fd)>& write);

// The file a replace at path writes: the file itself, or the file a symlink leads to. The
// path itself for a new file.
QString replacedFile(const QString& path);

}  // namespace questionfile::disk
