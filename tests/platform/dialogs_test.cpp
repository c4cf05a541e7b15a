#include "platform/messagedlg.h"
#include "platform/qtdialoghost.h"
#include "platform/tform.h"
#include "platform/topendialog.h"

#include "support/scripted_dialog_host.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs check on the modal dialog that opens next, from inside its own event
// loop; check answers it with keys.
void whenModalOpens(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* modal = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isVisible();
        });
        ASSERT_TRUE(opened) << "no modal dialog opened";
        modal->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        check(modal);
    });
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) {
        texts.append(button->text());
    }
    texts.sort();
    return texts;
}

TEST(OpenDialog, KeepsItsFileNameAcrossUsesAndMakesItAbsolute) {
    ScriptedDialogHost host;
    TForm form(host);
    TOpenDialog dialog(&form);
    dialog.SetTitle(QStringLiteral("Открытие"));
    dialog.SetFilter(QStringLiteral("Тестовые заданя(*.tst)|*.tst"));

    host.cancelFile();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QString());

    host.answerFile(QStringLiteral("/tmp/new/folder/q.tst"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/new/folder/q.tst"));

    host.answerFile(QStringLiteral("relative.tst"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QDir::current().absoluteFilePath(QStringLiteral("relative.tst")));

    host.cancelFile();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QDir::current().absoluteFilePath(QStringLiteral("relative.tst")));

    ASSERT_EQ(host.fileDialogs().size(), 4u);
    EXPECT_EQ(host.fileDialogs()[0].title, QStringLiteral("Открытие"));
    EXPECT_EQ(host.fileDialogs()[0].filter, QStringLiteral("Тестовые заданя(*.tst)|*.tst"));
    EXPECT_EQ(host.fileDialogs()[0].kind, FileDialogKind::Open);
    // Each use opens at the name the previous one left.
    EXPECT_EQ(host.fileDialogs()[2].fileName, QStringLiteral("/tmp/new/folder/q.tst"));
}

TEST(OpenPictureDialog, HasNoTitleAndListsThePictureKinds) {
    ScriptedDialogHost host;
    TForm form(host);
    TOpenPictureDialog dialog(&form);
    host.cancelFile();
    dialog.Execute();
    ASSERT_EQ(host.fileDialogs().size(), 1u);
    const FileDialogRequest& request = host.fileDialogs()[0];
    EXPECT_EQ(request.kind, FileDialogKind::OpenPicture);
    EXPECT_EQ(request.title, QString());
    QStringList names;
    for (const FileFilterEntry& entry : parseFileFilter(request.filter)) {
        names.append(entry.name);
    }
    EXPECT_EQ(names,
              QStringList({QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)"),
                           QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Icons (*.ico)"),
                           QStringLiteral("Enhanced Metafiles (*.emf)"),
                           QStringLiteral("Metafiles (*.wmf)")}));
}

TEST(FileFilter, TurnsEntriesIntoQtFilters) {
    const QList<FileFilterEntry> entries = parseFileFilter(
        QStringLiteral("Тестовые заданя(*.tst)|*.tst|All (*.bmp;*.ico)|*.bmp;*.ico|Plain|*.txt"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].qtFilter, QStringLiteral("Тестовые заданя (*.tst)"));
    EXPECT_EQ(entries[1].qtFilter, QStringLiteral("All (*.bmp *.ico)"));
    EXPECT_EQ(entries[2].qtFilter, QStringLiteral("Plain (*.txt)"));
    EXPECT_EQ(entries[1].name, QStringLiteral("All (*.bmp;*.ico)"));
}

TEST(MessageDlg, TitlesFollowTheKind) {
    ScriptedDialogHost host;
    host.answerMessage(TModalResult::mrOk);
    host.answerMessage(TModalResult::mrNo);
    host.answerMessage(TModalResult::mrCancel);
    EXPECT_EQ(MessageDlg(host, QStringLiteral("a"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}),
              TModalResult::mrOk);
    EXPECT_EQ(MessageDlg(host, QStringLiteral("b"), TMsgDlgType::mtInformation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              TModalResult::mrNo);
    EXPECT_EQ(MessageDlg(host, QStringLiteral("c"), TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}),
              TModalResult::mrCancel);
    ASSERT_EQ(host.messages().size(), 3u);
    EXPECT_EQ(host.messages()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(host.messages()[1].title, QStringLiteral("Information"));
    EXPECT_EQ(host.messages()[2].title, QStringLiteral("Confirm"));
    EXPECT_EQ(host.messages()[1].text, QStringLiteral("b"));
}

struct RealBoxCase {
    TMsgDlgType kind;
    QList<TMsgDlgBtn> buttons;
    Qt::Key key;
    QMessageBox::Icon icon;
    const char* title;
    QStringList captions;  // sorted
    const char* defaultCaption;
    TModalResult result;
};

class RealMessageBox : public ::testing::TestWithParam<RealBoxCase> {};

TEST_P(RealMessageBox, ShowsTheKindsFaceAndAnswersByKey) {
    const RealBoxCase& c = GetParam();
    QtDialogHost host;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(buttonTexts(box), c.captions);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(c.defaultCaption));
        QTest::keyClick(box->windowHandle(), c.key);
    });
    MessageRequest request{c.kind, QStringLiteral("t"), QStringLiteral("Текст"), c.buttons};
    EXPECT_EQ(host.showMessage(request), c.result);
}

const QList<TMsgDlgBtn> yesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
const QList<TMsgDlgBtn> yesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
const QStringList yesNoCaptions{QStringLiteral("&No"), QStringLiteral("&Yes")};
const QStringList yesNoCancelCaptions{QStringLiteral("&No"), QStringLiteral("&Yes"),
                                      QStringLiteral("Cancel")};

INSTANTIATE_TEST_SUITE_P(
    Keys, RealMessageBox,
    ::testing::Values(
        RealBoxCase{TMsgDlgType::mtError,
                    {TMsgDlgBtn::mbOK},
                    Qt::Key_Return,
                    QMessageBox::Critical,
                    "t",
                    {QStringLiteral("OK")},
                    "OK",
                    TModalResult::mrOk},
        RealBoxCase{TMsgDlgType::mtError,
                    {TMsgDlgBtn::mbOK},
                    Qt::Key_Escape,
                    QMessageBox::Critical,
                    "t",
                    {QStringLiteral("OK")},
                    "OK",
                    TModalResult::mrOk},
        RealBoxCase{TMsgDlgType::mtInformation, yesNo, Qt::Key_Return, QMessageBox::Information,
                    "t", yesNoCaptions, "&Yes", TModalResult::mrYes},
        RealBoxCase{TMsgDlgType::mtInformation, yesNo, Qt::Key_Escape, QMessageBox::Information,
                    "t", yesNoCaptions, "&Yes", TModalResult::mrNo},
        RealBoxCase{TMsgDlgType::mtInformation, yesNo, Qt::Key_N, QMessageBox::Information, "t",
                    yesNoCaptions, "&Yes", TModalResult::mrNo},
        RealBoxCase{TMsgDlgType::mtInformation, yesNo, Qt::Key_Y, QMessageBox::Information, "t",
                    yesNoCaptions, "&Yes", TModalResult::mrYes},
        RealBoxCase{TMsgDlgType::mtConfirmation, yesNoCancel, Qt::Key_Escape, QMessageBox::Question,
                    "t", yesNoCancelCaptions, "&Yes", TModalResult::mrCancel}));

TEST(RealMessageBox, IsCentredOnTheScreen) {
    QtDialogHost host;
    whenModalOpens([](QWidget* modal) {
        const QRect screen = modal->screen()->availableGeometry();
        EXPECT_LE((modal->frameGeometry().center() - screen.center()).manhattanLength(), 2);
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    host.showMessage(
        {TMsgDlgType::mtError, QStringLiteral("t"), QStringLiteral("x"), {TMsgDlgBtn::mbOK}});
}

TEST(RealFileDialog, ConfirmsATypedNameOfAFileThatDoesNotExist) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("missing/new.tst"));
    QtDialogHost host;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Открытие для добавления вопросов"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), QStringLiteral("Тестовые заданя(*.tst)"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, target);
        QTest::keyClick(name, Qt::Key_Return);
    });
    const FileDialogAnswer answer = host.showFileDialog(
        {FileDialogKind::Open, QStringLiteral("Открытие для добавления вопросов"),
         QStringLiteral("Тестовые заданя(*.tst)|*.tst"), QString()});
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.fileName, target);
}

TEST(RealFileDialog, PictureDialogOffersAPreviewAndTheKindsAndCancelsOnEscape) {
    QtDialogHost host;
    ScriptedDialogHost script;
    TForm form(script);
    TOpenPictureDialog picture(&form);
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("picturePreview")), nullptr);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 5);
        EXPECT_EQ(types->currentIndex(), 0);
        EXPECT_EQ(types->itemText(0), QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)"));
        EXPECT_EQ(types->itemText(4), QStringLiteral("Metafiles (*.wmf)"));
        EXPECT_FALSE(dialog->windowTitle().isEmpty());  // the system's own title
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    const FileDialogAnswer answer =
        host.showFileDialog({FileDialogKind::OpenPicture, QString(), picture.Filter(), QString()});
    EXPECT_FALSE(answer.confirmed);
}

TEST(RealFileDialog, PicturePreviewShowsTheSelectedPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("red.bmp"));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    QtDialogHost host;
    whenModalOpens([&](QWidget* modal) {
        auto* preview = modal->findChild<QLabel*>(QStringLiteral("picturePreview"));
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }))
            << "the preview shows the picture the dialog opened with";
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    const FileDialogAnswer answer = host.showFileDialog(
        {FileDialogKind::OpenPicture, QString(), QStringLiteral("Bitmaps (*.bmp)|*.bmp"), picture});
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.fileName, picture);
}

}  // namespace
