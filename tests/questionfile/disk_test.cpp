#include "questionfile/disk.h"

#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using questionfile::disk::openRegular;

// Only a regular file is opened; a pipe, a folder, a device or (with
// O_NOFOLLOW) a link gives nothing, and none of them holds the open.
TEST(OpenRegular, OpensOnlyARegularFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.tst"));
    filebytes::writeBytes(file, "abc");
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(file, link));

    struct stat info {};
    EXPECT_TRUE(openRegular(file, O_RDONLY, &info).valid());
    EXPECT_EQ(info.st_size, 3);
    EXPECT_FALSE(openRegular(pipe, O_RDONLY).valid());
    EXPECT_FALSE(openRegular(pipe, O_RDWR).valid());
    EXPECT_FALSE(openRegular(dir.path(), O_RDONLY).valid());
    EXPECT_FALSE(openRegular(QStringLiteral("/dev/zero"), O_RDONLY).valid());
    EXPECT_FALSE(openRegular(link, O_RDONLY | O_NOFOLLOW).valid());
    EXPECT_TRUE(openRegular(link, O_RDONLY).valid()) << "a link is followed unless refused";
}

}  // namespace
