#pragma once

#include <QString>

#include <optional>

namespace questionfile {

// What the question file an author chooses already holds: the write of the run replaces it,
// and keeps it as its backup.
struct HeldByChosenFile {
    std::optional<int> questions;  // as a question file reads; nothing when it is not read
    QString backup;                // where the write keeps what it holds
};

// The largest file whose questions are counted at the choice: a question file is far smaller,
// and a larger one is never read while the window waits.
constexpr qint64 largestCounted = qint64(4) << 20;

// Nothing for a new or empty file, or one that is no regular file (the choice refuses it).
// Otherwise its questions where it is not larger than largestCounted, opened so that nothing
// can hold the open (a pipe put in its place), and its backup's path.
std::optional<HeldByChosenFile> heldByChosenFile(const QString& path);

}  // namespace questionfile
