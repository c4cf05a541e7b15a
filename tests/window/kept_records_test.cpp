// The run's complete questions wait for the final write on disk, not in memory: the file gets
// the same bytes whether the disk takes them or not, and bytes changed there behind the
// window's back never reach it.
#include "window_fixture.h"

#include "questionfile/codepage.h"
#include "questionfile/disk.h"

#include <QDir>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::vector<AuthoredQuestion> questions{
    {QStringLiteral("Сколько будет 2+2?\nВыберите ответ."),
     {QStringLiteral("три"), QStringLiteral("четыре")},
     {0, 1}},
    {QStringLiteral("B"), {QStringLiteral("b1"), QStringLiteral(",b2"), QString()}, {2, -3, 0}},
    {QStringLiteral("C"), {QStringLiteral("c1"), QStringLiteral("c2")}, {5, 0}},
};

// The file of the three questions, its lines in Windows-1251.
QByteArray expected() {
    return codepage::encode(QStringLiteral("Сколько будет 2+2?\r\nВыберите ответ.\r\n.\r\n"
                                           "три\r\n,0\r\nчетыре\r\n.1\r\n"
                                           "B\r\n.\r\nb1\r\n,2\r\n,b2\r\n,-3\r\n\r\n.0\r\n"
                                           "C\r\n.\r\nc1\r\n,5\r\nc2\r\n.0\r\n"))
        .value_or(QByteArray());
}

// Whether the state folder's file system gives files without a name, which keep the records.
class KeptRecordsWindowTest : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override { questionfile::disk::setNamelessFiles(true); }
};

TEST_P(KeptRecordsWindowTest, WritesTheSameBytesWhereverTheRecordsWait) {
    questionfile::disk::setNamelessFiles(GetParam());
    const QString file = path(QStringLiteral("out.tst"));
    chooseFile(file);
    makeQuestion(questions[0], true);
    makeQuestion(questions[1], true);
    if (GetParam()) {
        EXPECT_EQ(form->Memo2.keptBytes(), form->Memo2.completeSize()) << "on disk, not in memory";
    } else {
        EXPECT_EQ(form->Memo2.keptBytes(), 0) << "in memory, where no such file can be made";
    }
    makeQuestion(questions[2], false);
    EXPECT_FALSE(form->isVisible()) << "the window closes once the file is written";
    EXPECT_EQ(filebytes::readBytes(file), expected());
    EXPECT_TRUE(host.scriptUsedUp());
}

INSTANTIATE_TEST_SUITE_P(NamelessFiles, KeptRecordsWindowTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "Available" : "Unavailable");
                         });

// A byte of the records changed on disk: the write is refused with the reason, nothing on
// disk is touched, and the author's next try writes the questions from their journal.
TEST_F(WindowTest, RecordsChangedOnDiskAreNeverWrittenAndTheRunIsStillSaved) {
    const QString file = path(QStringLiteral("out.tst"));
    filebytes::writeBytes(file, "old content\r\n");
    chooseFile(file);
    makeQuestion(questions[0], true);
    makeQuestion(questions[1], true);
    enterQuestion(questions[2]);
    fillOptions(questions[2]);
    {
        ASSERT_FALSE(form->Memo2.keptFile().isEmpty());
        const questionfile::disk::Descriptor kept(
            ::open(form->Memo2.keptFile().constData(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(kept.valid());
        ASSERT_EQ(::pwrite(kept.get(), "#", 1, 3), 1);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QByteArray atTheDialog;
    host.answerMessage(TModalResult::mrNo);  // no other question
    host.answerMessage(TModalResult::mrOk);  // the error box
    int tries = 0;
    host.fileFallback = [&](const FileDialogRequest&) {
        atTheDialog = filebytes::readBytes(file);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before)
            << "no backup, no new file";
        return FileDialogAnswer{++tries == 1, file};  // the same file once more
    };
    click(form->BitBtn1);

    const auto error =
        std::find_if(host.messages().begin(), host.messages().end(),
                     [](const MessageRequest& m) { return m.kind == TMsgDlgType::mtError; });
    ASSERT_NE(error, host.messages().end());
    EXPECT_EQ(error->text,
              QStringLiteral("Cannot create file \"%1\". The questions kept on disk for this "
                             "write were changed by another program or the disk since they were "
                             "made.")
                  .arg(file));
    EXPECT_EQ(atTheDialog, QByteArray("old content\r\n")) << "the old file stays whole";
    EXPECT_FALSE(form->isVisible()) << "the second try wrote the file";
    EXPECT_EQ(filebytes::readBytes(file), expected());
    EXPECT_EQ(filebytes::readBytes(file + QLatin1Char('~')), QByteArray("old content\r\n"));
}

// Questions that share a picture keep it once for the write, which still never replaces it.
TEST_F(WindowTest, APictureSharedByQuestionsIsHeldOnceAndNeverReplaced) {
    const QString picture = path(QStringLiteral("рисунок.bmp"));
    filebytes::writeBytes(picture, "BM picture");
    chooseFile(path(QStringLiteral("out.tst")));
    AuthoredQuestion q{QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b")}, {1, 0}};
    q.tickPicture = true;
    q.picture = picture;
    makeQuestion(q, true);
    makeQuestion(q, true);
    EXPECT_EQ(unit1::pictures, QStringList({picture}));
    enterQuestion(q);
    fillOptions(q);
    unit1::fname = picture;                  // as if chosen again after a failed write
    host.answerMessage(TModalResult::mrNo);  // no other question
    host.answerMessage(TModalResult::mrOk);  // the error box
    host.cancelFile();
    click(form->BitBtn1);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().text,
              QStringLiteral("Cannot create file \"%1\". The file is the picture of a question.")
                  .arg(picture));
    EXPECT_EQ(filebytes::readBytes(picture), QByteArray("BM picture"));
    EXPECT_EQ(unit1::pictures, QStringList({picture}));
}

}  // namespace
