/*
 * Tests the dialogs at two levels. With ScriptedDialogHost no window opens: a test queues answers,
 * runs the dialog classes or MessageDlg, and reads back the requests they made. With QtDialogHost
 * real Qt dialogs open, and since they hold up their caller, a test first queues its checks with
 * whenModalOpens, then calls the host and compares the answer it returns. The tests of typed
 * names, preview and size work on a PictureFolder, whose files are chosen to match or miss the
 * filters, and which must outlive the dialog.
 */
#include "platform/messagedlg.h"
#include "platform/openfiledialog.h"
#include "platform/qtdialoghost.h"
#include "platform/tform.h"
#include "platform/topendialog.h"

#include "support/scripted_dialog_host.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>
#include <functional>

namespace {

// Runs check on the modal dialog that opens next, from inside its own event
// loop; check answers it with keys. A dialog that a failed check left open is
// closed, so the test ends.
void whenModalOpens(std::function<void(QWidget*)> check) {
    // The zero timer waits for an event loop, which the dialog brings, so call this before showing
    // it. The check is moved in because this function returns first; what a caller's lambda
    // captures by reference stays alive because the show call blocks in the same scope.
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* modal = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            modal = QApplication::activeModalWidget();
            return modal && modal->isVisible();
        });
        ASSERT_TRUE(opened) << "no modal dialog opened";
        // Turns null if the dialog is destroyed, so the wait below counts both a deleted and a
        // hidden dialog as closed without touching freed memory.
        const QPointer<QWidget> open(modal);
        modal->activateWindow();
        // Keys sent to a window go to its focus widget, which needs the window to be active first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        check(modal);
        // A button pressed by its access key clicks a moment later.
        if (!QTest::qWaitFor([&] { return !open || !open->isVisible(); })) {
            open->close();
        }
    });
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) {
        texts.append(button->text());
    }
    // The order of buttons depends on the platform's layout, so both sides are compared sorted:
    // '&' sorts before letters, giving &No, &Yes, Cancel.
    texts.sort();
    return texts;
}

TEST(OpenDialog, KeepsItsFileNameAcrossUsesAndMakesItAbsolute) {
    ScriptedDialogHost host;
    TForm form(host);
    TOpenDialog dialog(&form);
    dialog.SetTitle(QStringLiteral("Открытие"));
    dialog.SetFilter(QStringLiteral("Тестовые заданя(*.tst)|*.tst"));

    // An answer has to be queued before the Execute that uses it. Cancelling the first use leaves
    // the name empty.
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
    // Qt reads the patterns from the brackets at the end of a filter, separated by spaces. So
    // "*.bmp;*.ico" becomes "(*.bmp *.ico)", replacing the list already in the name, and "Plain",
    // which has none, gains "(*.txt)". The original name is kept beside it for display.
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
    // Answers are handed out in the order queued: mrOk to "a", mrNo to "b", mrCancel to "c".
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

// One box to show, the key that answers it, and the look and result expected of it.
struct RealBoxCase {
    TMsgDlgType kind;
    QList<TMsgDlgBtn> buttons;
    Qt::Key key;
    QMessageBox::Icon icon;
    // Has to be "t", the fixed title that the test puts in its request.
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
        // Sent to the window, so Qt routes it as it would a real key. A plain N or Y, without Alt,
        // is enough: QMessageBox matches it against the buttons' access keys.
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

// Return takes the default button, OK or Yes. Escape takes the most cautious one offered: Cancel
// if present, else No, and OK when it stands alone. So the same Escape gives mrCancel, mrNo and
// mrOk in different rows.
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

// Forms a suite apart from the parameterised one, which gtest lists as Keys/RealMessageBox.
TEST(RealMessageBox, IsCentredOnTheScreen) {
    QtDialogHost host;
    whenModalOpens([](QWidget* modal) {
        const QRect screen = modal->screen()->availableGeometry();
        // center() rounds to whole pixels, for the box and for the screen, so a centred box may be
        // off by one on each axis, a sum of 2.
        EXPECT_LE((modal->frameGeometry().center() - screen.center()).manhattanLength(), 2);
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    host.showMessage(
        {TMsgDlgType::mtError, QStringLiteral("t"), QStringLiteral("x"), {TMsgDlgBtn::mbOK}});
}

TEST(RealMessageBox, ShowsItsTextAsPlainText) {
    // Holds tags that a label left to detect its format could take for markup, which would hide
    // them from the path.
    const QString text = QStringLiteral("~/<b>x</b>/q.tst");
    QtDialogHost host;
    whenModalOpens([&](QWidget* modal) {
        auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    host.showMessage({TMsgDlgType::mtError, QStringLiteral("t"), text, {TMsgDlgBtn::mbOK}});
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
        // The combo shows the name from the request's filter, not the qtFilter form with a space
        // before the bracket.
        EXPECT_EQ(types->itemText(0), QStringLiteral("Тестовые заданя(*.tst)"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // Selected first, so the typing replaces whatever name the field holds instead of adding
        // to it.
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
    // The scripted host only serves to build the form. The picture dialog is never executed; its
    // filter alone is read and passed to the real host.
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
        // Nothing is typed: Return accepts the name the dialog opened with.
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    const FileDialogAnswer answer = host.showFileDialog(
        {FileDialogKind::OpenPicture, QString(), QStringLiteral("Bitmaps (*.bmp)|*.bmp"), picture});
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.fileName, picture);
}

const QString pictureFilter =
    QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp");
const QString questionFilter = QStringLiteral("Тестовые заданя(*.tst)|*.tst");

// A folder with two pictures of their own sizes and colours, a pipe named
// like a picture, and a folder.
class PictureFolder {
public:
    // Checks use EXPECT, because ASSERT returns from its function in a way a constructor doesn't
    // allow. red.bmp fits the preview as it is and blue.bmp has to shrink; green.png matches none
    // of the filter entries, so it's listed only for a typed pattern.
    PictureFolder() {
        EXPECT_TRUE(dir_.isValid());
        save(QStringLiteral("red.bmp"), QSize(40, 30), Qt::red);
        save(QStringLiteral("blue.bmp"), QSize(300, 200), Qt::blue);
        save(QStringLiteral("green.png"), QSize(20, 20), Qt::green);
        // Ends in .bmp but is no regular file. Opening a pipe to read blocks until something opens
        // it to write, so a dialog that tried to would hang the test.
        EXPECT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.bmp"))).constData(), 0600),
                  0);
        EXPECT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
        save(QStringLiteral("sub/inner.bmp"), QSize(20, 10), Qt::green);
        QFile questions(path(QStringLiteral("old.tst")));
        EXPECT_TRUE(questions.open(QIODevice::WriteOnly));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    void save(const QString& name, QSize size, Qt::GlobalColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path(name)));
    }

    QTemporaryDir dir_;
};

// The files (not folders) that the dialog's list shows, sorted.
QStringList listedFiles(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    QStringList names;
    if (!view || !model) {
        return names;
    }
    // The view's index can be used with the model directly only while no proxy model sits between
    // them. QFileSystemModel reads folders in the background, so a single call may see too few
    // rows; the caller polls.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (!model->isDir(index)) {
            names.append(index.data().toString());
        }
    }
    names.sort();
    return names;
}

// Answers, with Return, every message box opened over a dialog while it
// lives, and keeps their texts.
class BoxAnswerer {
public:
    BoxAnswerer() {
        // Runs inside whatever event loop is active, including that of a box opened from the
        // middle of a check. While the file dialog itself is on top the cast gives null and the
        // tick does nothing.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                plain.append(box->textFormat() == Qt::PlainText);
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            }
        });
        timer_.start(10);
    }
    QStringList texts;
    QList<bool> plain;

private:
    // Declared last, so it's destroyed first and can't fire into lists that are gone.
    QTimer timer_;
};

// A name typed into a dialog, and what follows: it's taken, it filters the list, or it's refused
// with a message.
struct TypedNameCase {
    // Becomes part of the test's name, so letters, digits and underscores only, and unique in the
    // table.
    const char* what;
    FileDialogKind kind;
    const char* typed;
    bool confirmed;       // the dialog closed with the typed name
    QStringList listed;   // the files listed when it stays open
    const char* message;  // the message it shows, "" for none
};

class TypedName : public ::testing::TestWithParam<TypedNameCase> {};

TEST_P(TypedName, IsTakenOrFiltersOrIsRefusedAsAnOpenDialogDoes) {
    const TypedNameCase& c = GetParam();
    const PictureFolder folder;
    const QString typed = QString::fromUtf8(c.typed);
    const bool picture = c.kind == FileDialogKind::OpenPicture;
    QtDialogHost host;
    // Has to exist before the dialog opens: a refused name puts up a message box in the middle of
    // the checks, and only this answers it.
    BoxAnswerer boxes;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(types, nullptr);
        const QString entry = types->currentText();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
        // The dialog should have taken the name and closed, so there's nothing left to inspect or
        // cancel. If it's still open, whenModalOpens closes it and the checks after showFileDialog
        // see an unconfirmed answer.
        if (c.confirmed) {
            return;
        }
        ASSERT_TRUE(dialog->isVisible()) << "the dialog took the name";
        QStringList listed;
        // The assignment keeps the latest list, so a failure prints what was last seen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (listed = listedFiles(dialog)) == c.listed; }))
            << listed.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(types->currentText(), entry);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    const FileDialogAnswer answer = host.showFileDialog(
        {c.kind, QString(), picture ? pictureFilter : questionFilter,
         folder.path(picture ? QStringLiteral("red.bmp") : QStringLiteral("q.tst"))});
    EXPECT_EQ(answer.confirmed, c.confirmed);
    if (c.confirmed) {
        // Only a bare name was typed, such as blue.bmp; the answer is its full path in the folder
        // shown.
        EXPECT_EQ(answer.fileName, folder.path(typed));
    }
    // An empty message stands for no box at all, so the expected list is then empty rather than
    // one empty string.
    const QStringList messages =
        *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
    EXPECT_EQ(boxes.texts, messages);
    EXPECT_FALSE(boxes.plain.contains(false)) << "a message shown as rich text";
}

const QStringList noFiles;

INSTANTIATE_TEST_SUITE_P(
    Names, TypedName,
    ::testing::Values(
        TypedNameCase{"pictureWildcard",
                      FileDialogKind::OpenPicture,
                      "*.png",
                      false,
                      {QStringLiteral("green.png")},
                      ""},
        TypedNameCase{"pictureWildcards",
                      FileDialogKind::OpenPicture,
                      "*.png;r?d.*",
                      false,
                      {QStringLiteral("green.png"), QStringLiteral("red.bmp")},
                      ""},
        TypedNameCase{"pictureWildcardInAFolder", FileDialogKind::OpenPicture, "sub/*.bmp", false,
                      noFiles, ""},
        TypedNameCase{"missingPicture",
                      FileDialogKind::OpenPicture,
                      "gone.bmp",
                      false,
                      {QStringLiteral("blue.bmp"), QStringLiteral("red.bmp")},
                      "gone.bmp\nFile not found.\nPlease verify the correct file name was given."},
        TypedNameCase{"pipeForAPicture",
                      FileDialogKind::OpenPicture,
                      "pipe.bmp",
                      false,
                      {QStringLiteral("blue.bmp"), QStringLiteral("red.bmp")},
                      "pipe.bmp\nFile not found.\nPlease verify the correct file name was given."},
        TypedNameCase{"picture", FileDialogKind::OpenPicture, "blue.bmp", true, noFiles, ""},
        TypedNameCase{"questionFileWildcard",
                      FileDialogKind::Open,
                      "*.png",
                      false,
                      {QStringLiteral("green.png")},
                      ""},
        TypedNameCase{"newQuestionFile", FileDialogKind::Open, "new.tst", true, noFiles, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Click and Keys act on the detail view; TypedName fills in the name field instead.
enum class Selection { Click, Keys, TypedName };

struct SelectionCase {
    Selection way;
    const char* target;
    QSize shown;  // empty: "No preview"
    Qt::GlobalColor colour;
};

class PreviewFollows : public ::testing::TestWithParam<SelectionCase> {};

// The preview starts at the small picture the dialog opens with, at its own
// size, then follows the selection: to the large one, scaled down to fit, or
// to a folder, which has no preview.
TEST_P(PreviewFollows, TheSelectionHoweverMade) {
    const PictureFolder folder;
    QtDialogHost host;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* preview = dialog->findChild<QLabel*>(QStringLiteral("picturePreview"));
        ASSERT_NE(preview, nullptr);
        // Compares the size first, so a missing or different pixmap never reaches pixelColor with
        // a point outside it. The pictures are of one colour, so the middle pixel, (89, 59) for
        // 178 by 118, is enough.
        const auto shows = [preview](QSize size, QColor colour) {
            const QImage shown = preview->pixmap().toImage();
            return shown.size() == size &&
                   shown.pixelColor(size.width() / 2, size.height() / 2) == colour;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QSize(40, 30), Qt::red); }))
            << "the picture the dialog opens with, at its own size";

        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QString target = QString::fromUtf8(GetParam().target);
        const QString blue = folder.path(target);
        // The detail view, whatever view the author's settings left.
        dialog->setViewMode(QFileDialog::Detail);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // A row has no rectangle until the model has read the folder and the view has laid it out.
        // A typed name needs no row, and sub/inner.bmp has none in the folder shown, so waiting
        // for it would fail.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return GetParam().way == Selection::TypedName ||
                   !view->visualRect(model->index(blue)).isEmpty();
        }));
        switch (GetParam().way) {
            case Selection::Click:
                // visualRect is in viewport coordinates, so the click goes to the viewport, not
                // the view.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(model->index(blue)).center());
                break;
            case Selection::Keys: {
                // From the file beside it in the list, whichever way the list
                // is sorted.
                QTreeView* details = view;
                // The target may be the top row and have nothing above; then the start is the row
                // below, and Up instead of Down reaches it.
                const QModelIndex above = details->indexAbove(model->index(blue));
                const QModelIndex start =
                    above.isValid() ? above : details->indexBelow(model->index(blue));
                details->setFocus();
                details->setCurrentIndex(start);
                // The key goes to the window and on to the focus widget, so without this wait
                // another widget could get it.
                ASSERT_TRUE(QTest::qWaitFor([&] { return details->hasFocus(); }));
                QTest::keyClick(dialog->windowHandle(),
                                above.isValid() ? Qt::Key_Down : Qt::Key_Up);
                break;
            }
            case Selection::TypedName: {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setFocus();
                name->selectAll();
                // No Return follows, as it would make the dialog act on the name; the preview has
                // to react to the typing alone.
                QTest::keyClicks(name, target);
                break;
            }
        }
        const QSize shown = GetParam().shown;
        if (shown.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return preview->pixmap().isNull() &&
                       preview->text() == QStringLiteral("No preview");
            })) << "the picture stays while a folder is selected";
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return shows(shown, GetParam().colour); }))
                << "the selected picture, scaled down to fit";
        }
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    host.showFileDialog({FileDialogKind::OpenPicture, QString(), pictureFilter,
                         folder.path(QStringLiteral("red.bmp"))});
}

// gtest allows only letters, digits and underscores in a name, so Selection::TypedName with
// "sub/inner.bmp" becomes typedName_sub_inner_bmp.
std::string selectionName(const ::testing::TestParamInfo<SelectionCase>& info) {
    std::string name;
    switch (info.param.way) {
        case Selection::Click:
            name = "click";
            break;
        case Selection::Keys:
            name = "keys";
            break;
        case Selection::TypedName:
            name = "typedName";
            break;
    }
    name += '_';
    for (const char* c = info.param.target; *c; ++c) {
        // isalnum is undefined for a negative char, hence the cast.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

// blue.bmp, 300 by 200, fitted in the 178-pixel box inside the pane's frame.
const QSize blueFitted(178, 118);

// The last row names a picture in a subfolder: at 20 by 10 it fits, so it's expected at its own
// size, not enlarged. It's only typed, since it isn't a row of the folder shown.
INSTANTIATE_TEST_SUITE_P(
    Ways, PreviewFollows,
    ::testing::Values(SelectionCase{Selection::Click, "blue.bmp", blueFitted, Qt::blue},
                      SelectionCase{Selection::Keys, "blue.bmp", blueFitted, Qt::blue},
                      SelectionCase{Selection::TypedName, "blue.bmp", blueFitted, Qt::blue},
                      SelectionCase{Selection::Click, "sub", {}, Qt::black},
                      SelectionCase{Selection::Keys, "sub", {}, Qt::black},
                      SelectionCase{Selection::TypedName, "sub", {}, Qt::black},
                      SelectionCase{Selection::TypedName, "sub/inner.bmp", {20, 10}, Qt::green}),
    selectionName);

class DialogSize : public ::testing::TestWithParam<FileDialogKind> {};

// The filter entries, the path and every column of the detail view are whole;
// the picture's preview takes no room from the list.
TEST_P(DialogSize, ShowsItsContentWhole) {
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1024) {
        GTEST_SKIP() << "a screen narrower than a desktop's cannot hold the picture dialog whole";
    }
    const PictureFolder folder;
    const bool picture = GetParam() == FileDialogKind::OpenPicture;
    QtDialogHost host;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* path = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* detailMode = dialog->findChild<QToolButton*>(QStringLiteral("detailModeButton"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(types && path && details && detailMode && model);
        EXPECT_GE(types->width(), types->sizeHint().width()) << "a filter entry is cut";
        EXPECT_GE(path->width(), path->sizeHint().width()) << "the path is cut";

        // The dialog may open in the list mode, where the tree view is hidden, so the row is
        // awaited after the switch.
        QTest::mouseClick(detailMode, Qt::LeftButton);
        // The file measured has to pass the kind's filter, or it would have no row: blue.bmp for
        // pictures, old.tst for questions.
        const QModelIndex file = model->index(
            folder.path(picture ? QStringLiteral("blue.bmp") : QStringLiteral("old.tst")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return details->isVisible() && !details->visualRect(file).isEmpty(); }));
        const QHeaderView* header = details->header();
        // The header's length is the sum of its columns, so within the viewport's width there's no
        // need to scroll sideways.
        EXPECT_LE(header->length(), details->viewport()->width()) << "the columns run off the view";
        for (int column = 0; column < header->count(); ++column) {
            // Takes the cells of the one file's row, so the widths are tested against its own
            // name, size, type and date.
            const QString text = file.sibling(file.row(), column).data().toString();
            EXPECT_GE(header->sectionSize(column), details->fontMetrics().horizontalAdvance(text))
                << "column " << column << " cuts " << text.toStdString();
        }
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    host.showFileDialog({GetParam(), QString(), picture ? pictureFilter : questionFilter,
                         folder.path(QStringLiteral("red.bmp"))});
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogSize,
                         ::testing::Values(FileDialogKind::Open, FileDialogKind::OpenPicture),
                         [](const auto& info) {
                             // Gives names like Kinds/DialogSize.ShowsItsContentWhole/picture,
                             // where gtest would otherwise number the cases.
                             return std::string(info.param == FileDialogKind::Open ? "questionFile"
                                                                                   : "picture");
                         });

}  // namespace
