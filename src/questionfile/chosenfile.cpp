/*
 * Resolves the chosen path to the file it stands for, then reports that file's backup path and,
 * where it can be read, its question count.
 */
#include "chosenfile.h"

#include "backups.h"
#include "disk.h"
#include "reader.h"
#include "replace.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace questionfile {

std::optional<HeldByChosenFile> heldByChosenFile(const QString& path) {
    const QString replaced = disk::replacedFile(path);
    struct stat info {};
    const disk::Descriptor fd = disk::openRegular(replaced, O_RDONLY, &info);
    if (!fd.valid() || info.st_size == 0) {
        return std::nullopt;
    }
    HeldByChosenFile held{std::nullopt, disk::backupPath(replaced)};
    QFile file;
    // At 4194304 bytes a file is still counted; one byte more leaves only the backup path.
    if (info.st_size <= largestCounted &&
        file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        const QByteArray bytes = file.readAll();
        // readAll returns the bytes it got before an error, which would give too low a count.
        if (file.error() == QFileDevice::NoError) {
            held.questions = static_cast<int>(readQuestionFile(bytes).questions.size());
        }
    }
    return held;
}

}  // namespace questionfile
