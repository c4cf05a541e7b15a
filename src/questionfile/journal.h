#pragma once

#include "questionfile/disk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace questionfile {

// What a run's journal holds: the question file as the author chose it, and the lines of every
// complete question, in order, with the picture of each (empty for none).
struct JournalContents {
    QString questionFile;
    QStringList lines;
    QStringList pictures;
    int questions = 0;
    // The last write of the question file begun with these questions: its path, and the size
    // and SHA-256 of the bytes it was to hold. Empty when none was begun since the last question.
    QString writtenFile;
    qint64 writtenSize = -1;
    QByteArray writtenHash;
};

// A journal read back. Its last entry may be cut short (torn): a kill in the middle of an
// append, or a file cut short, leaves it so, and the bytes cannot tell which. Anything else
// that is wrong makes the journal damaged. contents hold the whole entries before the torn
// or damaged part, and validLength says where they end.
struct ReadJournal {
    bool damaged = false;
    bool torn = false;
    qsizetype validLength = 0;
    JournalContents contents;
};

ReadJournal readJournal(const QByteArray& bytes);

// The journal file at path read back as a start reads it, without taking it over: CR LF line
// ends, which only a copy makes, are undone where that gives more. Nothing when path is no
// regular file of a size a journal can have; a pipe or a device is never opened to read.
std::optional<ReadJournal> readJournalFile(const QString& path);

// The recovery journal of one run: every complete question goes to disk the moment it is
// complete, so that a run the program could not write (a kill, a crash, a logout, a power cut)
// can be brought back at the next start. The file is made with the first question and locked
// while its run is open, so that another instance never takes a live run for a lost one.
//
// The file is text in UTF-8: a first line naming the format, then entries, each a line
// "<kind> <length> <checksum>", the payload of that many bytes, and a line end. The kind "file"
// holds the question file's path; "question" holds the picture's path and then the record's
// lines, each ended by a line end; "written" holds the size and SHA-256 (hex digits) of the
// bytes a write of the question file was begun with, a line end, and that file's path. The
// checksum (the first 16 hex digits of the SHA-256 of the kind, a blank and the payload) tells
// a damaged entry from a whole one.
class RecoveryJournal {
public:
    RecoveryJournal() = default;
    RecoveryJournal(RecoveryJournal&&) noexcept = default;
    RecoveryJournal& operator=(RecoveryJournal&&) noexcept = default;

    // $XDG_STATE_HOME/tstwriter, or ~/.local/state/tstwriter.
    static QString folder();
    // The folders in it where runs are set aside: damaged journals, and declined runs.
    static QString damagedFolder();
    static QString declinedFolder();
    // How many declined runs are kept, the newest.
    static constexpr int declinedKept = 20;

    // Keeps a complete question on disk; the first makes the file. False when the journal
    // cannot be kept (a read-only home, a full disk): the run then goes on without it, and no
    // later question is appended, so the file never holds a gap.
    bool addQuestion(const QString& questionFile, const QStringList& lines, const QString& picture);
    // The author chose another question file for the run.
    void setQuestionFile(const QString& questionFile);
    // The question file is about to be written with bytes of this size and SHA-256 (in hex
    // digits), which hold every question of the journal: a start that finds them in the file
    // knows that the run was written, though the journal's removal never came. The caller keeps
    // the digest as the bytes grow, so nothing is hashed at the last moment.
    void markWriting(const QString& questionFile, qsizetype size, const QByteArray& sha256Hex);
    // The questions are in the question file, or the author declined them at the close.
    void remove();
    // The author declined the run on the recovery box: it goes into the folder "declined",
    // where the newest runs declined stay for a later recover (declinedKept of them). Where it
    // went; nothing when it could not be moved, and it stays where it was.
    QString decline();

    QString path() const { return path_; }
    // The questions on disk in this journal.
    int questionsKept() const { return questions_; }

    // A file of the journal folder that could not be read as a journal, and where it was put.
    struct SetAside {
        QString from;
        QString to;
    };

    // The oldest journal that no running instance holds, locked for this run, with what it
    // holds; its torn or damaged end, if any, is cut off, and a copy of it as it was goes into
    // the folder "damaged" (Found says when none could be made: the journal is offered all the
    // same). One that gives no question at all (damaged from the start, not a regular file, too
    // large to be one) is moved there and listed in setAside; one without a question is
    // removed, and so is one whose run was written: its question file, or that file's backup,
    // holds what the run was writing or the journal's questions exactly (a journal that cannot
    // be removed is then left alone, never offered again). That look at the question file
    // never holds the start for long: a file system that does not answer in time counts as
    // not written. The next one is tried then. A journal that may only be read is written anew
    // under its name where the folder lets it. Nothing when there is none: a normal start
    // reads one folder.
    struct Found;
    static std::optional<Found> takeOverOldest(std::vector<SetAside>* setAside = nullptr);

private:
    RecoveryJournal(disk::Descriptor fd, QString path);
    bool append(const QByteArray& bytes);
    bool create(const QByteArray& firstBytes);

    disk::Descriptor fd_;  // locked while the run is open
    QString path_;
    QString questionFile_;
    bool failed_ = false;
    int questions_ = 0;
};

struct RecoveryJournal::Found {
    RecoveryJournal journal;
    JournalContents contents;
    QString damagedCopy;      // where the journal as it was lies, when it was damaged
    bool copyFailed = false;  // it was damaged, and no copy could be made
    // The journal can be neither removed nor changed (another owner's, in a folder this user
    // may not write): it stays, and once its questions are written it is no longer offered.
    bool stays = false;
};

}  // namespace questionfile
