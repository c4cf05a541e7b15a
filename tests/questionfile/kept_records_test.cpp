// An output buffer that keeps its complete records on disk: the same bytes as one that holds
// them in memory, whatever the disk does, and never a changed byte written unnoticed.
#include "questionfile/disk.h"
#include "questionfile/outputbuffer.h"
#include "questionfile/sha256.h"
#include "questionfile/writer.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <optional>

namespace {

using questionfile::OutputBuffer;

// The lines of record number r, of differing lengths, Cyrillic among them.
QStringList recordLines(int r) {
    QStringList lines;
    for (int line = 0; line < 2 + r % 5; ++line) {
        lines.append(QStringLiteral("Вопрос %1, строка %2: ").arg(r).arg(line) +
                     QString(r % 37, QLatin1Char('x')));
    }
    lines.append(QStringLiteral("."));
    lines.append(QString());
    lines.append(QStringLiteral(",-%1").arg(r));
    return lines;
}

// Appends records first to last to each buffer, and a half-made one after them.
void fill(OutputBuffer& buffer, int first, int last) {
    for (int r = first; r <= last; ++r) {
        for (const QString& line : recordLines(r)) {
            ASSERT_TRUE(buffer.append(line));
        }
        buffer.endRecord();
    }
}

// What a write of the complete records puts into a file, or nothing when it failed.
std::optional<QByteArray> written(const OutputBuffer& buffer, OutputBuffer::Written expected) {
    FILE* file = std::tmpfile();
    const OutputBuffer::Written result = buffer.writeComplete(::fileno(file));
    EXPECT_EQ(result, expected);
    std::optional<QByteArray> bytes;
    if (result == OutputBuffer::Written::done) {
        bytes = QByteArray(static_cast<qsizetype>(::lseek(::fileno(file), 0, SEEK_END)), '\0');
        ::pread(::fileno(file), bytes->data(), static_cast<size_t>(bytes->size()), 0);
    }
    std::fclose(file);
    return bytes;
}

// The process's files may grow by this many bytes only, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
    bool active_ = false;
};

// Where the records should go, and what the disk does meanwhile.
enum class Disk {
    Kept,            // the folder takes them
    NoNamelessFile,  // the file system has no file without a name
    MissingFolder,   // the folder is made only after the first records
    FullMidRun,      // the disk fills after the first records
};

struct DiskCase {
    const char* name;
    Disk disk;
    bool keptAtTheEnd;  // the last records are on disk, not in memory
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class KeptRecordsTest : public ::testing::TestWithParam<DiskCase> {
protected:
    void TearDown() override { questionfile::disk::setNamelessFiles(true); }
    QTemporaryDir dir;
};

// A long run gives the same bytes as the buffer that holds them all in memory; nothing is
// lost when the disk does not take them.
TEST_P(KeptRecordsTest, GivesTheBytesOfABufferInMemory) {
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    if (GetParam().disk != Disk::MissingFolder) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    questionfile::disk::setNamelessFiles(GetParam().disk != Disk::NoNamelessFile);
    OutputBuffer inMemory;
    OutputBuffer kept;
    kept.keepRecordsIn(folder);
    fill(inMemory, 1, 2000);
    fill(kept, 1, 1000);
    if (GetParam().disk == Disk::MissingFolder) {
        EXPECT_EQ(kept.keptBytes(), 0) << "no folder yet: all in memory";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    if (GetParam().disk == Disk::FullMidRun) {
        ASSERT_GT(kept.keptBytes(), 0);
        const FileSizeLimit full(static_cast<rlim_t>(kept.keptBytes() + 100));
        ASSERT_TRUE(full.active());
        fill(kept, 1001, 1500);
    }
    fill(kept, kept.recordCount() + 1, 2000);
    ASSERT_TRUE(inMemory.append(QStringLiteral("half-made")));
    ASSERT_TRUE(kept.append(QStringLiteral("half-made")));

    EXPECT_EQ(kept.recordCount(), inMemory.recordCount());
    EXPECT_EQ(kept.completeSize(), inMemory.completeSize());
    EXPECT_EQ(kept.size(), inMemory.size());
    EXPECT_EQ(kept.completeDigest(), inMemory.completeDigest());
    EXPECT_EQ(kept.fileBytes(), std::optional(inMemory.bytes()));
    EXPECT_EQ(written(kept, OutputBuffer::Written::done), inMemory.completeBytes());
    if (GetParam().keptAtTheEnd) {
        EXPECT_EQ(kept.keptBytes(), kept.completeSize()) << "memory holds the open record only";
        EXPECT_EQ(kept.bytes(), QByteArray("half-made\r\n"));
    } else if (GetParam().disk == Disk::FullMidRun) {
        EXPECT_GT(kept.keptBytes(), 0) << "what the disk took stays there";
        EXPECT_LT(kept.keptBytes(), kept.completeSize()) << "the rest is in memory";
    } else {
        EXPECT_EQ(kept.keptBytes(), 0);
        EXPECT_EQ(kept.bytes(), inMemory.bytes());
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, KeptRecordsTest,
                         ::testing::Values(DiskCase{"Kept", Disk::Kept, true},
                                           DiskCase{"NoNamelessFile", Disk::NoNamelessFile, false},
                                           DiskCase{"MissingFolder", Disk::MissingFolder, true},
                                           DiskCase{"FullMidRun", Disk::FullMidRun, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptRecords, LeaveNoFileInTheFolderAndGoWithAClear) {
    QTemporaryDir dir;
    OutputBuffer buffer;
    buffer.keepRecordsIn(dir.path());
    fill(buffer, 1, 10);
    ASSERT_EQ(buffer.keptBytes(), buffer.completeSize());
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    buffer.clear();
    EXPECT_EQ(buffer.keptBytes(), 0);
    EXPECT_TRUE(buffer.keptFile().isEmpty());
    fill(buffer, 1, 1);
    EXPECT_EQ(buffer.fileBytes(), buffer.completeBytes());
    EXPECT_EQ(buffer.recordCount(), 1) << "a new run";
}

// How the file that keeps the records is changed behind the buffer's back.
struct ChangeCase {
    const char* name;
    void (*change)(int fd, qsizetype size);
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedRecordsTest : public ::testing::TestWithParam<ChangeCase> {};

// A changed byte never reaches a question file: the write fails, the old file stays whole,
// and the buffer keeps what it knows of the run.
TEST_P(ChangedRecordsTest, FailTheWriteAndLeaveTheOldFile) {
    QTemporaryDir dir;
    OutputBuffer buffer;
    buffer.keepRecordsIn(dir.path());
    fill(buffer, 1, 300);
    ASSERT_EQ(buffer.keptBytes(), buffer.completeSize());
    const QByteArray before = buffer.completeBytes().value();
    const QByteArray digest = buffer.completeDigest();
    {
        const questionfile::disk::Descriptor fd(
            ::open(buffer.keptFile().constData(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        GetParam().change(fd.get(), buffer.keptBytes());
    }
    EXPECT_EQ(buffer.fileBytes(), std::nullopt);
    EXPECT_EQ(buffer.completeBytes(), std::nullopt);
    EXPECT_EQ(written(buffer, OutputBuffer::Written::changed), std::nullopt);

    const QString file = dir.filePath(QStringLiteral("q.tst"));
    filebytes::writeBytes(file, "old content\r\n");
    const questionfile::WriteResult result = questionfile::writeCompleteRecords(file, buffer);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.keptRecordsChanged);
    EXPECT_EQ(result.error,
              QStringLiteral("Cannot create file \"%1\". The questions kept on disk for this "
                             "write were changed by another program or the disk since they were "
                             "made")
                  .arg(file));
    EXPECT_EQ(filebytes::readBytes(file), QByteArray("old content\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("q.tst")}))
        << "no backup, no new file";
    EXPECT_EQ(buffer.completeDigest(), digest) << "the run's digest still says what it holds";
    EXPECT_EQ(buffer.completeSize(), before.size());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedRecordsTest,
    ::testing::Values(ChangeCase{"OneByteInTheMiddle",
                                 [](int fd, qsizetype size) {
                                     ::pwrite(fd, "#", 1, static_cast<off_t>(size / 2));
                                 }},
                      ChangeCase{"LastByte",
                                 [](int fd, qsizetype size) {
                                     ::pwrite(fd, "#", 1, static_cast<off_t>(size - 1));
                                 }},
                      ChangeCase{"CutShort",
                                 [](int fd, qsizetype size) {
                                     ::ftruncate(fd, static_cast<off_t>(size - 10));
                                 }},
                      ChangeCase{"Emptied", [](int fd, qsizetype) { ::ftruncate(fd, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that grows behind the buffer's back gives nothing beyond what the buffer wrote.
TEST(KeptRecords, ReadOnlyWhatWasWritten) {
    QTemporaryDir dir;
    OutputBuffer buffer;
    buffer.keepRecordsIn(dir.path());
    fill(buffer, 1, 3);
    const std::optional<QByteArray> before = buffer.completeBytes();
    const questionfile::disk::Descriptor fd(
        ::open(buffer.keptFile().constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    ASSERT_TRUE(questionfile::disk::writeAll(fd.get(), "more\r\n"));
    EXPECT_EQ(written(buffer, OutputBuffer::Written::done), before);
}

// The hash that reads the records back gives Qt's SHA-256, however the bytes come.
TEST(Sha256, GivesTheDigestOfTheBytesInPieces) {
    QByteArray bytes(300 * 1000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    for (const qsizetype piece : {qsizetype(1), qsizetype(63), qsizetype(4096), bytes.size()}) {
        questionfile::Sha256 hash;
        for (qsizetype done = 0; done < bytes.size(); done += piece) {
            hash.add(QByteArrayView(bytes).sliced(done, std::min(piece, bytes.size() - done)));
        }
        EXPECT_EQ(hash.result(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256))
            << piece;
    }
    questionfile::Sha256 empty;
    EXPECT_EQ(empty.result(), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256));
}

}  // namespace
