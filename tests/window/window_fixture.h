#pragma once

#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tlabel.h"
#include "platform/tmemo.h"
#include "platform/tpanel.h"
#include "platform/tspinedit.h"
#include "window/unit1.h"

#include "support/file_bytes.h"
#include "support/gui_helpers.h"
#include "support/scripted_dialog_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// One question as the author makes it.
struct AuthoredQuestion {
    AuthoredQuestion(QString text, QStringList options, QList<qint32> scores)
        : text(std::move(text)), options(std::move(options)), scores(std::move(scores)) {}

    QString text;              // "\n" is Enter in the question field
    QStringList options;       // 2 to 6; their count is typed into the count field
    QList<qint32> scores;      // one per option
    bool tickPicture = false;  // tick the add-picture box
    QString picture;           // the picture confirmed in its dialog; empty: cancelled
};

// The program's window, shown and active, with a scripted dialog host, and
// the author's ways of working it with the mouse and the keyboard.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        form = CreateForm<TForm1>(host);
        ASSERT_TRUE(showAndActivate(form.get()));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Puts the focus in a field with the mouse and types text into it.
    void typeInto(QWidget* field, const QString& text) {
        QWidget* target = field;
        if (auto* memo = qobject_cast<TMemo*>(field)) {
            target = memo->viewport();
        }
        QTest::mouseClick(target, Qt::LeftButton);
        typeKey(form.get(), Qt::Key_A, Qt::ControlModifier);
        typeKey(form.get(), Qt::Key_Delete);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                typeKey(form.get(), Qt::Key_Return);
            }
            typeText(form.get(), lines.at(i));
        }
    }

    void chooseFile(const QString& file) {
        host.answerFile(file);
        click(form->Button1);
    }

    // Chooses a file in a folder that goes away once the choice is taken, so
    // that the final write fails.
    void chooseFileThenLoseItsFolder(const QString& file) {
        const QString folder = QFileInfo(file).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        chooseFile(file);
        ASSERT_EQ(unit1::fname, file) << "the choice is taken";
        ASSERT_TRUE(QDir().rmdir(folder));
    }

    // The question page's part of a question: text, count, picture, then the
    // bottom button.
    void enterQuestion(const AuthoredQuestion& q) {
        typeInto(form->Memo1, q.text);
        typeInto(form->SpinEdit1, QString::number(q.options.size()));
        if (q.tickPicture) {
            click(form->CheckBox1);
            if (q.picture.isEmpty()) {
                host.cancelFile();
            } else {
                host.answerFile(q.picture);
            }
        }
        click(form->BitBtn1);
    }

    void fillOptions(const AuthoredQuestion& q) {
        for (int k = 1; k <= q.options.size(); ++k) {
            typeInto(form->optionText(k), q.options.at(k - 1));
            typeInto(form->optionScore(k), QString::number(q.scores.at(k - 1)));
        }
    }

    // The answers page's part: every option and score, then the bottom button
    // and the answer to "another question?".
    void enterOptions(const AuthoredQuestion& q, bool another) {
        fillOptions(q);
        host.answerMessage(another ? TModalResult::mrYes : TModalResult::mrNo);
        click(form->BitBtn1);
    }

    void makeQuestion(const AuthoredQuestion& q, bool another) {
        enterQuestion(q);
        enterOptions(q, another);
    }

    QTemporaryDir dir;
    ScriptedDialogHost host;
    std::unique_ptr<TForm1> form;
};
