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

// A journal read back. A kill in the middle of an append leaves the last entry cut short: it is
// dropped, and validLength says where the whole entries end. Anything else that is wrong makes
// the journal damaged; contents then hold the whole entries before the damage, and validLength
// says where they end.
struct ReadJournal {
    bool damaged = false;
    qsizetype validLength = 0;
    JournalContents contents;
};

ReadJournal readJournal(const QByteArray& bytes);

// The recovery journal of one run: every complete question goes to disk the moment it is
// complete, so that a run the program could not write (a kill, a crash, a logout, a power cut)
// can be brought back at the next start. The file is made with the first question and locked
// while its run is open, so that another instance never takes a live run for a lost one.
//
// The file is text in UTF-8: a first line naming the format, then entries, each a line
// "<kind> <length> <checksum>", the payload of that many bytes, and a line end. The kind "file"
// holds the question file's path; "question" holds the picture's path and then the record's
// lines, each ended by a line end. The checksum (the first 16 hex digits of the SHA-256 of the
// kind, a blank and the payload) tells a damaged entry from a whole one.
class RecoveryJournal {
public:
    RecoveryJournal() = default;
    RecoveryJournal(RecoveryJournal&&) noexcept = default;
    RecoveryJournal& operator=(RecoveryJournal&&) noexcept = default;

    // $XDG_STATE_HOME/tstwriter, or ~/.local/state/tstwriter.
    static QString folder();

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
    // The questions are in the question file, or the author declined them.
    void remove();

    QString path() const { return path_; }
    // The questions on disk in this journal.
    int questionsKept() const { return questions_; }

    // A file of the journal folder that could not be read as a journal, and where it was put.
    struct SetAside {
        QString from;
        QString to;
    };

    // The oldest journal that no running instance holds, locked for this run, with what it
    // holds; its torn last entry, if any, is cut off. A journal damaged after some whole
    // questions gives those, and a copy of it as it was goes into the folder "damaged". One that
    // gives no question at all (damaged from the start, not a regular file, too large to be
    // one) is moved there and listed in setAside; one without a question is removed, and so is
    // one whose question file already holds what the run was writing; the next one is tried
    // then. A journal that may only be read is written anew under its name. Nothing when there
    // is none: a normal start reads one folder.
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
    QString damagedCopy;  // where the journal as it was lies, when it was damaged
};

}  // namespace questionfile
