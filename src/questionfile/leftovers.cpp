#include "leftovers.h"

#include "backups.h"
#include "disk.h"
#include "outputbuffer.h"
#include "replace.h"

#include <QFileInfo>

#include <optional>

namespace questionfile {
namespace {

// The bytes the run was writing, made again from its lines; nothing unless they are the very
// bytes its written mark names.
QByteArray runBytes(const JournalContents& run) {
    OutputBuffer buffer;
    for (const QString& line : run.lines) {
        if (!buffer.append(line)) {
            return {};
        }
    }
    buffer.endRecord();
    const bool same =
        buffer.bytes().size() == run.writtenSize && buffer.completeDigest() == run.writtenHash;
    return same ? buffer.bytes() : QByteArray();
}

}  // namespace

void removeLeftoversOfRun(const JournalContents& run) {
    if (run.writtenFile.isEmpty()) {
        return;
    }
    const QString target = disk::replacedFile(run.writtenFile);
    std::optional<QByteArray> written;  // made only for a leftover without a mark
    disk::removeLeftovers(QFileInfo(target).absolutePath(), [&](QByteArrayView leftover) {
        if (!written) {
            written = runBytes(run);
        }
        return (!written->isEmpty() && written->startsWith(leftover)) ||
               disk::beginsFile(target, leftover) ||
               disk::beginsFile(disk::backupPath(target), leftover);
    });
}

}  // namespace questionfile
