#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <utility>

struct stat;

// The rules by which nothing written is ever lost: every file that holds the author's work is
// written whole under a name nobody looks at, synced, and only then given its real name; the
// folder is synced after each new name, so that a power cut finds the name too. The safe
// replace of a file that already exists builds on them (replace.h).
namespace questionfile::disk {

// A file descriptor that closes itself. Moving it hands the descriptor over.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes the descriptor held (which releases its locks) and holds fd instead.
    void reset(int fd = -1) noexcept;
    // Hands the descriptor over to an owner that closes it.
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Opens the file at path (flags as for open(2); O_NONBLOCK and O_CLOEXEC are added) only
// where what it opens is a regular file: a pipe never holds the open, even one that took the
// file's place since it was looked at, and a device is never read. info, when given, gets the
// opened file's status. An invalid descriptor otherwise, with errno EINVAL for a file that is
// not a regular one.
Descriptor openRegular(const QString& path, int flags, struct stat* info = nullptr);

// Whether the regular file at path begins with bytes (or holds them whole).
bool beginsFile(const QString& path, QByteArrayView bytes);

// Writes all of bytes at the descriptor's position, going on where a signal or a short write
// stopped it. False on an error (errno says which).
bool writeAll(int fd, QByteArrayView bytes);

// The file's bytes and size on disk (fdatasync). Its other metadata may follow later.
bool syncData(int fd);

// Makes the folder's entries durable: a new name or a rename survives a power cut. After the
// file's own sync, never before it.
void syncFolder(const QString& folder);

// A name in folder that the program alone uses, for a file on its way to its real name:
// ".tstwriter-" and 16 random letters and digits (which no author types) and ".tmp", short
// whatever the real name's length. Each call gives another.
QString freshName(const QString& folder);

// Whether name (without its folder) is one that freshName gives.
bool isFreshName(const QString& name);

// A second name to for the file at from (a /proc/self/fd path included), as linkat(2) gives
// it, never replacing one: 0, or the errno (EPERM, EOPNOTSUPP, EMLINK or EXDEV where the file
// system gives the file no more names).
int hardLink(const QByteArray& from, const QByteArray& to);

// Gives the file at from the name to, replacing what has that name: a hard link under a fresh
// name beside to, then a rename over to, so that to holds its old file or the new one whole at
// every instant. from may be /proc/self/fd/N for a file made without a name. 0 when done, else
// the errno of the failure; nothing is left under the fresh name.
int linkThenRename(const QByteArray& from, const QString& to);

// Gives the file at from the name to only where nothing has that name: one rename, without a
// hard link, which FAT and exFAT do not have. 0 when done, else the errno (EEXIST where to is
// taken).
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// The path by which a link can give a name to the file open at fd.
QByteArray openFilePath(int fd);

// A new file in a folder, on its way to its real name: made without a name where the file
// system can (a kill then leaves nothing behind), else under a fresh name. It is locked while
// it is open, so that a leftover of a killed run (unlocked, under a fresh name) is told from a
// file that another run is still writing. Removed unless it was given its name.
class NewFile {
public:
    // Mode as for open(2); errno tells why the file is not valid.
    NewFile(const QString& folder, unsigned mode);
    ~NewFile();
    NewFile(NewFile&&) noexcept = default;
    NewFile& operator=(NewFile&&) noexcept = default;

    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }

    // Writes all of bytes and syncs them: false when they are not all on disk.
    bool fill(QByteArrayView bytes);
    // The same for bytes that write puts at the descriptor as they are made, so that they
    // need not all be held at once; write says false (errno set, or 0 for a failure of its
    // own) when they are not all written.
    bool fill(const std::function<bool(int fd)>& write);

    // Gives the file the name to, replacing what has it (replace) or only where nothing has
    // (a journal's name), and syncs the folder, so that the name survives a power cut: fill,
    // then name is the one way a new file takes its place. 0 when done, else the errno. The
    // descriptor stays open and locked.
    int name(const QString& to, bool replace);

    // Hands the descriptor over, for a file that stays open under its name.
    Descriptor release() { return std::move(fd_); }

private:
    Descriptor fd_;
    QString random_;     // of its fresh name, and its mark until it has its real name
    QString freshName_;  // empty for a file without a name, and once named
};

// Where new files get no name until they are whole; a test turns it off to see what a file
// system without it (FAT, exFAT) leaves.
void setNamelessFiles(bool allowed);
bool namelessFiles();
// Where files can have a second name (a hard link); a test turns them off to see what a file
// system without them (FAT, exFAT) does.
void setHardLinks(bool allowed);

// Where new files carry the program's mark; a test turns it off to see what a file system
// without extended attributes (FAT, exFAT) leaves.
void setFileMarks(bool allowed);

// Removes what a killed run of the program left in folder, and only what it can prove it
// made: a file under a fresh name, of this user, that no running program holds, and that either
// carries the mark of that very name (every new file does until it has its real name, where
// the file system keeps extended attributes) or holds bytes that keptElsewhere (when given)
// says are kept in another file (a backup link, a copy cut short). A file of the author's is
// never removed, however it is named.
void removeLeftovers(const QString& folder,
                     const std::function<bool(QByteArrayView bytes)>& keptElsewhere = {});

// A moment at which a test may stop the program, to see what a kill there leaves. The hook
// is empty in the program.
void reached(const char* moment);
void setMomentHook(void (*hook)(const char* moment));

}  // namespace questionfile::disk
