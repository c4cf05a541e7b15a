// Tens of thousands of random keys and clicks on the window, every dialog
// answered at random. Nothing may crash, and every file written must hold
// exactly the questions completed, as whole records.
#include "fresh_window.h"
#include "support/file_model.h"

#include "platform/texception.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMap>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <cstdint>
#include <optional>
#include <random>

namespace {

// Each random action is drawn from one seeded generator and compared with a model of the run that
// the test keeps beside the window. step() notes the question's lines, performs the action and
// sees from the button's Tag whether the text was taken. Dialogs opened meanwhile come back
// through the answer() overloads, which record the chosen file or picture and the completed
// question. Once the window is no longer visible, checkRound() compares the folder with the model
// and beginRound() starts again with a new window and folder, so the model must be cleared there
// too.
const QString anotherQuestion = QStringLiteral("Вы хотите создать еще один вопрос? ");
// answer() compares these texts whole, with the blank that ends two of them; a wording changed in
// the window alone ends up as an unexpected message.
const QString saveOnClose = QStringLiteral("Сохранить созданные вопросы в файл?");
const QString noFileChosen = QStringLiteral("Вы не указали файл вопросов ");
const QString pictureCannotBeWritten =
    QStringLiteral("Путь к рисунку содержит символы, которые нельзя записать в файл вопросов");

const QString latinKeys = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
// These go through typeText(), since toLatin1() in typeChar() gives 0 for a Cyrillic letter.
const QString cyrillicKeys = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяЁЖЩЮЯ");

// The lines of the question field as its own layout displays them: each
// wrapped line with its blanks, a line break no part of its line, and no line
// for the place after a final line break.
QStringList displayedLines(const TMemo* memo) {
    const auto* layout =
        qobject_cast<QPlainTextDocumentLayout*>(memo->document()->documentLayout());
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        // Plain-text blocks are laid out lazily: without this call a block not yet laid out could
        // report no lines and drop out of the expected text.
        layout->ensureBlockLayout(block);
        const QTextLayout* blockLayout = block.layout();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            QString text = block.text().mid(line.textStart(), line.textLength());
            // Shift+Enter puts a line separator inside a block, and the layout may count it in the
            // line it ends.
            if (text.endsWith(QChar::LineSeparator)) {
                text.chop(1);
            }
            lines << text;
        }
    }
    // One empty line goes, not all of them: "a", "", "" becomes "a", "", and an empty field gives
    // an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

struct MonkeyCase {
    std::uint32_t seed;
    int actions;
};

void PrintTo(const MonkeyCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class MonkeyTest : public FreshWindowTest, public ::testing::WithParamInterface<MonkeyCase> {
protected:
    void SetUp() override {
        FreshWindowTest::SetUp();
        // The seed fixes the whole sequence of draws, so a draw added or removed anywhere changes
        // every later action of that seed. The distribution's algorithm is the standard library's
        // own, so another library may play the same seed differently.
        rng_.seed(GetParam().seed);
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // The draw runs from 1 to 100 with both ends included, so chance(25) is true for 1 to 25, and
    // chance(0) never.
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class List>
    auto pick(const List& from) {
        // The list must not be empty: the range would be 0 to -1, which the distribution does not
        // allow. The element is returned by value, so a temporary list is fine.
        return from[between(0, static_cast<int>(from.size()) - 1)];
    }

    TModalResult anyAnswer() {
        return pick(std::vector<TModalResult>{TModalResult::mrYes, TModalResult::mrNo,
                                              TModalResult::mrOk, TModalResult::mrCancel,
                                              TModalResult::mrNone});
    }

    // A new round: a window of its own in a folder of its own, and the
    // dialogs answered at random.
    void beginRound() {
        // The first round uses the window that SetUp() made.
        if (round_ > 0) {
            startNewForm();
        }
        ++round_;
        folder_ = path(QStringLiteral("round%1").arg(round_));
        ASSERT_TRUE(QDir().mkpath(folder_));
        completed_.clear();
        taken_.reset();
        fileName_.clear();
        // startNewForm() assigns a new host, which drops the fallbacks, so they are set again in
        // each round and after that call.
        host.messageFallback = [this](const MessageRequest& request) { return answer(request); };
        host.fileFallback = [this](const FileDialogRequest& request) { return answer(request); };
    }

    TModalResult answer(const MessageRequest& request) {
        if (request.text == anotherQuestion) {
            // The model takes the options before the answer is given, while their fields still
            // show them; the question counts as completed whatever the answer is.
            completeQuestion();
            // Yes comes in about 88 of 100 cases: 85 directly, and a fifth of the other 15 through
            // anyAnswer(). Most rounds thus gather several questions.
            return chance(85) ? TModalResult::mrYes : anyAnswer();
        }
        if (request.text == saveOnClose) {
            const TModalResult result = anyAnswer();
            // mrNo alone means that the questions are dropped; after the other answers a closed
            // window must have left a file.
            closedWithoutSaving_ = result == TModalResult::mrNo;
            return result;
        }
        if (request.text == noFileChosen || request.text == pictureCannotBeWritten) {
            return anyAnswer();
        }
        const bool errorBox =
            request.kind == TMsgDlgType::mtError && request.title == QStringLiteral("tstwriter");
        // The message must name the file chosen last, so an error about an earlier choice is
        // reported as unexpected.
        const bool cannotCreate = request.text.startsWith(QStringLiteral("Cannot create file \"") +
                                                          fileName_ + QStringLiteral("\". "));
        if (errorBox && (cannotCreate || request.text == QStringLiteral("Stream write error."))) {
            EXPECT_TRUE(badTargets().contains(fileName_))
                << "a good file failed: " << request.text.toStdString();
            return anyAnswer();
        }
        // The failure is recorded but an answer still goes back, so the window can leave its
        // dialog; the test's loop then stops at HasFailure().
        ADD_FAILURE() << "unexpected message: " << request.text.toStdString();
        return anyAnswer();
    }

    FileDialogAnswer answer(const FileDialogRequest& request) {
        if (chance(25)) {
            return FileDialogAnswer{false, QString()};
        }
        const QDir dir(folder_);
        if (request.kind == FileDialogKind::OpenPicture) {
            // None of these pictures is created on disk, as checkRound() allows no file in the
            // folder but the question file. The last two names hold a character outside
            // Windows-1251 and a line feed.
            picture_ = dir.filePath(
                pick(QStringList{QStringLiteral("a.bmp"), QStringLiteral("рисунок.ico"),
                                 QStringLiteral("\u56FE.bmp"), QStringLiteral("two\nlines.bmp")}));
            return FileDialogAnswer{true, *picture_};
        }
        // Two good and two bad names, equally likely. A cancelled dialog returns earlier and
        // leaves the previous name in place.
        fileName_ = pick(goodTargets() + badTargets());
        return FileDialogAnswer{true, fileName_};
    }

    QStringList goodTargets() const {
        return {QDir(folder_).filePath(QStringLiteral("q.tst")),
                QDir(folder_).filePath(QStringLiteral("другой.tst"))};
    }

    // A folder that does not exist, and a folder as the file.
    QStringList badTargets() const {
        return {QDir(folder_).filePath(QStringLiteral("missing/q.tst")), folder_};
    }

    // The question whose text the window has just taken.
    void questionTaken(const QStringList& lines) {
        filemodel::Question q;
        q.lines = lines;
        q.picture = picture_.value_or(QString());
        taken_ = q;
    }

    // The options as the fields show them when the program has read them.
    void completeQuestion() {
        ASSERT_TRUE(taken_.has_value()) << "options taken for a question whose text was not";
        filemodel::Question q = *taken_;
        // The options are the visible fields from the first on, up to six; the first hidden one
        // ends the list.
        for (int k = 1; k <= 6 && form->optionText(k)->isVisible(); ++k) {
            q.options << form->optionText(k)->Text();
            // Text that integerText() does not accept as a number is expected in the file as 0.
            q.scores << filemodel::integerText(form->optionScore(k)->Text()).value_or(0);
        }
        EXPECT_GE(q.options.size(), 2);
        EXPECT_GE(q.scores.first(), 0) << "option 1's score field holds 0 to 6";
        EXPECT_LE(q.scores.first(), 6) << "option 1's score field holds 0 to 6";
        completed_.push_back(q);
        // If the window asked about another question again without taking a new text, the
        // assertion above would fail.
        taken_.reset();
    }

    void clickSomewhere() {
        QList<QWidget*> shown;
        for (QWidget* child : form->findChildren<QWidget*>()) {
            // A widget without an area would give between() an empty range below, and a child of
            // another top-level window is not part of the form.
            if (child->isVisible() && child->window() == form.get() && !child->size().isEmpty()) {
                shown << child;
            }
        }
        if (shown.isEmpty()) {
            return;
        }
        QWidget* target = shown.at(between(0, static_cast<int>(shown.size()) - 1));
        const QPoint at(between(0, target->width() - 1), between(0, target->height() - 1));
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    void typeChar(QChar c) { QTest::keyClick(form->windowHandle(), c.toLatin1()); }

    // A few letters in a row, Latin or Cyrillic, as an author types a word;
    // now and then one too long for a line of the question field.
    void typeWord() {
        const int length = chance(5) ? between(20, 80) : between(1, 8);
        for (int i = 0; i < length; ++i) {
            if (chance(40)) {
                typeChar(pick(latinKeys));
            } else {
                typeText(form.get(), QString(pick(cyrillicKeys)));
            }
        }
    }

    void act() {
        // The bounds are thousandths: clicks on widgets take 810 to 974, or 16.5%, the button 975
        // to 998, or 2.4%, and closing just 999. In 20000 actions that is about 480 button clicks
        // and 20 closes.
        const int kind = between(0, 999);
        if (kind < 300) {
            typeWord();
        } else if (kind < 420) {
            typeChar(QLatin1Char(static_cast<char>('0' + between(0, 9))));
        } else if (kind < 470) {
            typeChar(pick(std::vector<QChar>{u'-', u'.', u','}));
        } else if (kind < 540) {
            typeKey(form.get(), Qt::Key_Return, chance(20) ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (kind < 600) {
            typeKey(form.get(), Qt::Key_Tab);
        } else if (kind < 630) {
            typeKey(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (kind < 670) {
            typeKey(form.get(), Qt::Key_Space);
        } else if (kind < 730) {
            typeKey(form.get(), pick(std::vector<Qt::Key>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                                                          Qt::Key_Right}));
        } else if (kind < 750) {
            typeKey(form.get(), Qt::Key_Escape);
        } else if (kind < 810) {
            typeKey(form.get(), Qt::Key_Backspace);
        } else if (kind < 975) {
            clickSomewhere();
        } else if (kind < 999) {
            click(form->BitBtn1);
        } else {
            form->close();  // as by the title bar
        }
    }

    // One random action, and what it did to the run.
    void step() {
        const int stepBefore = form->BitBtn1->Tag();
        // The lines must be read before the action, because taking the question moves the window
        // on to the options.
        const QStringList linesBefore =
            stepBefore == unit1::stepQuestion ? displayedLines(form->Memo1) : QStringList();
        // Both values belong to a single action; a picture confirmed earlier must not be credited
        // to a question taken later.
        picture_.reset();
        closedWithoutSaving_ = false;
        act();
        if (stepBefore == unit1::stepQuestion && form->BitBtn1->Tag() == unit1::stepOptions) {
            questionTaken(linesBefore);
        }
    }

    // The files of the round's folder with their bytes.
    QMap<QString, QByteArray> filesOfRound() const {
        QMap<QString, QByteArray> files;
        // Hidden and system entries and subfolders are included, so a temporary file left behind
        // fails the round as well.
        QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            files.insert(file, filebytes::readBytes(file));
        }
        return files;
    }

    // The window has closed: the file holds every question completed, or,
    // when nothing was to be saved, there is no file.
    void checkRound() {
        SCOPED_TRACE(::testing::Message() << "round " << round_);
        const QMap<QString, QByteArray> files = filesOfRound();
        for (auto it = files.begin(); it != files.end(); ++it) {
            // A value here is a fault found. The check needs no model, so it also covers files in
            // rounds that should have written none.
            const std::optional<std::string> fault = filemodel::formatFault(it.value());
            EXPECT_FALSE(fault) << it.key().toStdString() << ": " << fault.value_or("") << "\n  "
                                << filemodel::escaped(it.value());
        }
        if (completed_.empty() || closedWithoutSaving_) {
            EXPECT_TRUE(files.isEmpty()) << "nothing was to be written";
            return;
        }
        // The folder was new for this round, so a second name here would be a leftover or a file
        // written under an earlier choice.
        EXPECT_EQ(files.keys(), QStringList{fileName_}) << "one file, the one chosen last";
        EXPECT_TRUE(filemodel::sameBytes(filebytes::readBytes(fileName_),
                                         filemodel::fileBytes(completed_)));
        questionsWritten_ += static_cast<int>(completed_.size());
        ++filesWritten_;
    }

    std::mt19937 rng_;
    int round_ = 0;
    QString folder_;
    QString fileName_;                          // the question file chosen last
    std::optional<QString> picture_;            // the picture confirmed by the current action
    std::optional<filemodel::Question> taken_;  // text taken, options not yet
    std::vector<filemodel::Question> completed_;
    bool closedWithoutSaving_ = false;  // by the current action
    int filesWritten_ = 0;
    int questionsWritten_ = 0;
};

TEST_P(MonkeyTest, EveryFileWrittenHoldsTheQuestionsCompleted) {
    beginRound();
    // An ASSERT inside a helper leaves only that helper; HasFailure() is what ends the run after
    // it.
    for (int i = 0; i < GetParam().actions && !HasFailure(); ++i) {
        step();
        if (!form->isVisible()) {
            checkRound();
            beginRound();
        }
    }
    SCOPED_TRACE("the round still open");
    EXPECT_TRUE(filesOfRound().isEmpty()) << "nothing written while the window is open";
    RecordProperty("rounds", round_);
    RecordProperty("files", filesWritten_);
    RecordProperty("questions", questionsWritten_);
    // Without this, a run that never completed a question would pass with nothing compared.
    EXPECT_GT(filesWritten_, 0) << "the monkey got as far as writing a file";
}

// Each seed is a test with its own name, such as Seed3, so a failing sequence can be run again
// alone.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest,
                         ::testing::Values(MonkeyCase{1, 20000}, MonkeyCase{2, 20000},
                                           MonkeyCase{3, 20000}, MonkeyCase{4, 20000},
                                           MonkeyCase{5, 20000}, MonkeyCase{6, 20000},
                                           MonkeyCase{7, 20000}, MonkeyCase{8, 20000}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// checkRound() relies on formatFault(), so a check that accepted too much would let broken files
// through unnoticed; these samples fix what it accepts and refuses.
TEST(FileModel, TheFormatCheckFindsWholeRecordsOnly) {
    using filemodel::formatFault;
    EXPECT_FALSE(formatFault(".\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n"))
        << "a question line \".\" before the marker";
    // Two records: the first has "./" as its text, then the marker "./", the picture line "p" and
    // options a and b; the second has the text "q" and two empty options scored 1 and 2.
    EXPECT_FALSE(
        formatFault("./\r\n./\r\np\r\na\r\n,0\r\nb\r\n.-1\r\nq\r\n.\r\n\r\n,1\r\n\r\n.2\r\n"));
    EXPECT_TRUE(formatFault(".\r\na\r\n.0\r\n")) << "one option";
    EXPECT_TRUE(formatFault(".\r\na\r\n,0\r\nb\r\n.1")) << "no CR LF at the end";
    EXPECT_TRUE(formatFault(".\r\na\n,0\r\nb\r\n.1\r\n")) << "a bare LF";
    EXPECT_TRUE(formatFault(".\r\na\r\n,0\r\nb\r\n.01\r\n")) << "a leading zero";
    // 2147483648 is one more than the largest signed 32-bit number.
    EXPECT_TRUE(formatFault(".\r\na\r\n,0\r\nb\r\n.2147483648\r\n")) << "beyond 32 bits";
    EXPECT_TRUE(formatFault("\x98\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n")) << "no character for 0x98";
    // The final score of a record starts with "." and the earlier ones with ",", which is how a
    // reader knows that the options are over.
    EXPECT_TRUE(formatFault(".\r\na\r\n,0\r\nb\r\n,1\r\n")) << "no last score";
    EXPECT_TRUE(formatFault("")) << "no question";
}

}  // namespace
