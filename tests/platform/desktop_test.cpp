/*
 * Checks the program icon, Qt's Russian texts and the language of the dialogs against real Qt
 * objects. The Russian tests share a fixture that installs a translator before a test and takes it
 * out afterwards, so the texts don't leak into later tests. A modal dialog holds up its caller, so
 * a dialog test first queues its checks with whenModalOpens and then calls the host, whose event
 * loop runs them.
 */
#include "platform/programicon.h"
#include "platform/qtdialoghost.h"
#include "platform/qttranslations.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

TEST(ProgramIcon, HasEverySizeOfItsOwnCopyWhereTheThemeLacksIt) {
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64, 128}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // QIcon doesn't scale a picture up, so an exact size here means one at least that large is
        // present.
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
    }
}

bool hasRussianTranslations() {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).exists(u"qtbase_ru.qm"_s);
}

// Qt's Russian texts, as on a desktop whose locale is Russian; removed again
// after the test.
class RussianDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp at once and the test body doesn't run, but TearDown does, with
        // translator still null.
        if (!hasRussianTranslations()) {
            GTEST_SKIP() << "Qt's Russian translations are not installed";
        }
        translator = installQtTranslations(QLocale(QLocale::Russian, QLocale::Russia));
        ASSERT_NE(translator, nullptr);
    }
    void TearDown() override {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // Answers the modal dialog that opens next with Escape, after check.
    static void whenModalOpens(std::function<void(QWidget*)> check) {
        // The timer fires once an event loop runs, which is the dialog's own, so this must be
        // called before the dialog is shown.
        QTimer::singleShot(0, [check = std::move(check)] {
            QWidget* modal = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                modal = QApplication::activeModalWidget();
                return modal && modal->isVisible();
            }));
            check(modal);
            // An ASSERT that fails in check leaves only check, so Escape still closes the dialog.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
    }

    QTranslator* translator = nullptr;
};

QString labelText(QWidget* dialog, const QString& name) {
    auto* label = dialog->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

TEST_F(RussianDesktop, TheFileDialogSpeaksRussian) {
    QtDialogHost host;
    whenModalOpens([](QWidget* modal) {
        EXPECT_EQ(labelText(modal, u"lookInLabel"_s),
                  QCoreApplication::translate("QFileDialog", "Look in:"));
        // translate() gives back the English source when it finds no translation, so the equality
        // above would hold without one; this rules that out.
        EXPECT_NE(labelText(modal, u"lookInLabel"_s), u"Look in:"_s);
        EXPECT_NE(labelText(modal, u"fileNameLabel"_s), u"File &name:"_s);
        EXPECT_NE(labelText(modal, u"fileTypeLabel"_s), u"Files of type:"_s);
        // The program's own title stays.
        EXPECT_EQ(modal->windowTitle(), u"Открытие для добавления вопросов"_s);
    });
    host.showFileDialog({FileDialogKind::Open, u"Открытие для добавления вопросов"_s,
                         u"Тестовые заданя(*.tst)|*.tst"_s, QString()});
}

TEST_F(RussianDesktop, TheMessageBoxesKeepTheirEnglishTitlesAndCaptions) {
    QtDialogHost host;
    whenModalOpens([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), u"Confirm"_s);
        QStringList captions;
        for (QAbstractButton* button : box->buttons()) {
            captions.append(button->text());
        }
        // The button order depends on the platform; sorted, '&' comes before the letters.
        captions.sort();
        EXPECT_EQ(captions, (QStringList{u"&No"_s, u"&Yes"_s, u"Cancel"_s}));
    });
    host.showMessage({TMsgDlgType::mtConfirmation,
                      u"Confirm"_s,
                      u"Сохранить?"_s,
                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}});
}

TEST(QtTranslations, NoneForALanguageQtHasNoTranslationOf) {
    EXPECT_EQ(installQtTranslations(QLocale(QLocale::Zulu, QLocale::SouthAfrica)), nullptr);
}

}  // namespace
