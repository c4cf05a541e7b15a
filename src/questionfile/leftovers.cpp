#include "leftovers.h"

#include "backups.h"
#include "disk.h"
#include "outputbuffer.h"
#include "replace.h"

#include <QFileInfo>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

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

// The cleaning of the run's folder, which may take as long as that folder's file system.
void removeLeftoversBeside(const JournalContents& run) {
    disk::reached("cleaning the question file's folder");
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

// How long a start waits for that cleaning: a folder on a file system that no longer answers
// must not hold the window. What is left there goes at the next write into that folder.
constexpr std::chrono::seconds cleaningLimit(2);

}  // namespace

void removeLeftoversOfRun(const JournalContents& run) {
    if (run.writtenFile.isEmpty()) {
        return;
    }
    // On a thread of its own, which, if stuck, ends with the program.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> cleaned = done->get_future();
    std::thread([done, run] {
        removeLeftoversBeside(run);
        done->set_value();
    }).detach();
    cleaned.wait_for(cleaningLimit);
}

}  // namespace questionfile
