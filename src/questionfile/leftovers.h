#pragma once

#include "journal.h"

namespace questionfile {

// Removes what the write of the run that a journal holds left beside its question file when a
// kill ended it: the program's new files, proven its own as the disk rules prove them, and
// also by their bytes, which begin the bytes the run was writing (where the file system keeps
// no mark, FAT and exFAT) or the file that is still in place. For the start of the program,
// which finds the journal, and never held by it for long: a folder whose file system does not
// answer in time keeps what is there. Nothing when no write was begun.
void removeLeftoversOfRun(const JournalContents& run);

}  // namespace questionfile
