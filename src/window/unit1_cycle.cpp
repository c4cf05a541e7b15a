// The question cycle: the run state and the steps that the window's events
// start, from the choice of the question file to the written file.
#include "window/unit1.h"

#include "platform/messagedlg.h"
#include "platform/tbuttons.h"
#include "platform/tcontrol.h"
#include "platform/tedit.h"
#include "platform/termination.h"
#include "platform/texception.h"
#include "platform/tmemo.h"
#include "platform/topendialog.h"
#include "platform/tspinedit.h"
#include "questionfile/chosenfile.h"
#include "questionfile/codepage.h"
#include "questionfile/leftovers.h"
#include "questionfile/recordlines.h"
#include "questionfile/writer.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace unit1 {

namespace {
RunState current;
}  // namespace

QString& fname = current.fname;
QString& pname = current.pname;
std::array<QString, 21>& otv = current.otv;
std::array<QString, 21>& ball = current.ball;
std::uint16_t& kol = current.kol;
std::int32_t& nvpr = current.nvpr;
std::uint8_t& konec = current.konec;
bool& written = current.written;
bool& declined = current.declined;
questionfile::RecoveryJournal& journal = current.journal;
QStringList& pictures = current.pictures;
bool& journalLostShown = current.journalLostShown;

void resetRunState() { current = RunState(); }

void swapRunState(RunState& state) { std::swap(current, state); }

}  // namespace unit1

using namespace unit1;

namespace {

// The count field holds 2 to 6 whenever the bottom button is pressed; the
// bound keeps the option slots safe all the same.
int countFieldValue() { return std::clamp(Form1->SpinEdit1->Value(), 2, optionCount); }

// Every line comes from a field that refuses line breaks and characters the
// file cannot hold, or from the question field's own lines, so a refused line
// is a fault of the program: say so rather than lose it.
void appendLine(const QString& line) {
    if (!Form1->Memo2.append(line)) {
        throw Exception(QStringLiteral(
            "A line of the question holds a line break or a character that Windows-1251 "
            "cannot hold"));
    }
}

// A picture of the run, which the question file must not replace. One that
// the question before had too is there already: a run whose questions share a
// picture holds it once, not once a question.
void keepPicture(const QString& picture) {
    if (!picture.isEmpty() && (pictures.isEmpty() || pictures.back() != picture)) {
        pictures.append(picture);
    }
}

// While the file waits to be written, the answers on the page are no longer
// the author's to change: they are in the buffer already.
void lockAnswers() {
    for (int k = 1; k <= optionCount; ++k) {
        Form1->optionText(k)->SetEnabled(false);
        Form1->optionScore(k)->SetEnabled(false);
    }
}

}  // namespace

void TForm1::FormCreate(TObject* /*Sender*/) {
    // A long run's complete questions wait for the write on disk, beside their journal.
    Memo2.keepRecordsIn(questionfile::RecoveryJournal::folder());
    Memo1->Clear();
    clear();
    for (int k = 1; k <= optionCount; ++k) {
        otv[k].clear();
        ball[k].clear();
    }
    startPage();
    offerRecovery();
}

// A run that an earlier start could not write (a kill, a crash, a logout)
// is offered back before the start page is used.
void TForm1::offerRecovery() {
    std::vector<questionfile::RecoveryJournal::SetAside> setAside;
    std::optional<questionfile::RecoveryJournal::Found> found =
        questionfile::RecoveryJournal::takeOverOldest(&setAside);
    for (const questionfile::RecoveryJournal::SetAside& file : setAside) {
        QString text =
            QStringLiteral("Файл восстановления \"%1\" не удалось прочитать.").arg(file.from);
        if (!file.to.isEmpty()) {
            text += QStringLiteral(" Он перемещён в \"%1\".").arg(file.to);
        }
        MessageDlg(Dialogs(), text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    if (!found) {
        return;
    }
    // A kill during its write may have left the program's new files beside the question file.
    questionfile::removeLeftoversOfRun(found->contents);
    QString text =
        QStringLiteral(
            "При прошлом запуске не были записаны в файл \"%1\" вопросы: %2. "
            "Восстановить их?")
            .arg(found->contents.questionFile, QString::number(found->contents.questions));
    if (!found->damagedCopy.isEmpty()) {
        text += QStringLiteral(
                    " Остальная часть файла восстановления повреждена; он сохранён в \"%1\".")
                    .arg(found->damagedCopy);
    } else if (found->copyFailed) {
        text += QStringLiteral(
                    " Остальная часть файла восстановления повреждена; сохранить его копию в "
                    "\"%1\" не удалось, он остаётся в \"%2\".")
                    .arg(questionfile::RecoveryJournal::damagedFolder(), found->journal.path());
    }
    if (found->stays) {
        text += QStringLiteral(
                    " Файл восстановления \"%1\" нельзя удалить: он останется на месте, но "
                    "после записи этих вопросов больше не будет предложен.")
                    .arg(found->journal.path());
    }
    // Esc and the frame's close button decide nothing: only the author's No declines the run.
    const TModalResult answer =
        MessageDlg(Dialogs(), text, TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TEscape::answersNothing);
    if (answer == TModalResult::mrYes) {
        takeRecoveredRun(*found);
    } else if (answer == TModalResult::mrNo) {
        declineRecoveredRun(found->journal);
    }
    // A box closed without an answer declines nothing: the run waits for the next start.
}

// A declined run is kept aside for tstconv recover; where it cannot be, it
// stays where it was, and is offered again.
void TForm1::declineRecoveredRun(questionfile::RecoveryJournal& journal) {
    const QString from = journal.path();
    if (journal.decline().isEmpty()) {
        MessageDlg(Dialogs(),
                   QStringLiteral("Файл восстановления \"%1\" не удалось перенести в \"%2\": он "
                                  "будет предложен снова при следующем запуске.")
                       .arg(from, questionfile::RecoveryJournal::declinedFolder()),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// The run goes on where it stopped, as after Yes to another question.
// A journal holds only lines that the buffer took, unless it was changed by
// hand; then its run stays on disk, untouched, and the author is told why.
void TForm1::takeRecoveredRun(questionfile::RecoveryJournal::Found& found) {
    questionfile::OutputBuffer recovered;
    recovered.keepRecordsIn(questionfile::RecoveryJournal::folder());
    if (!recovered.appendRecords(found.contents.lines)) {
        MessageDlg(Dialogs(),
                   QStringLiteral("Вопросы прошлого запуска содержат символы, которые нельзя "
                                  "записать в файл вопросов. Они остаются в файле \"%1\".")
                       .arg(found.journal.path()),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    journal = std::move(found.journal);
    fname = found.contents.questionFile;
    Memo2 = std::move(recovered);
    nvpr = found.contents.questions;
    for (const QString& picture : found.contents.pictures) {
        keepPicture(picture);
    }
    Button1->Hide();
    BitBtn1->SetCaption(QStringLiteral("Сохранить вопрос"));
    getvpr();
}

void TForm1::Button1Click(TObject* /*Sender*/) {
    if (OpenDialog1->Execute()) {
        // A file that no write can ever take is refused now, not once every
        // question is typed; the start page stays for another choice.
        if (const std::optional<QString> refused =
                questionfile::refusedQuestionFile(OpenDialog1->FileName())) {
            ShowException(*refused);
            return;
        }
        fname = OpenDialog1->FileName();
    }
    if (!fname.isEmpty()) {
        Button1->Hide();
        vpr();
        vopros();
        noteReplacedFile();
    } else {
        MessageDlg(Dialogs(), QStringLiteral("Вы не указали файл вопросов "), TMsgDlgType::mtError,
                   {TMsgDlgBtn::mbOK});
    }
}

// The dialog's title speaks of adding questions, but the write replaces what the file holds:
// the author is told so, and where it will be kept.
void TForm1::noteReplacedFile() {
    const std::optional<questionfile::HeldByChosenFile> held =
        questionfile::heldByChosenFile(fname);
    if (!held) {
        return;
    }
    const QString backup = QFileInfo(held->backup).fileName();
    const QString note = held->questions && *held->questions > 0
                             ? QStringLiteral(
                                   "В файле уже есть вопросы: %1. Запись заменит их,\n"
                                   "а прежний файл сохранится как \"%2\".")
                                   .arg(QString::number(*held->questions), backup)
                             : QStringLiteral(
                                   "Файл не пуст. Запись заменит его содержимое,\n"
                                   "а прежний файл сохранится как \"%1\".")
                                   .arg(backup);
    Memo1->ShowNote(note);
}

void TForm1::BitBtn1Click(TObject* /*Sender*/) {
    switch (BitBtn1->Tag()) {
        case stepQuestion:
            takeQuestion();
            break;
        case stepOptions:
            takeOptions();
            break;
        case stepRetryWrite:
            endRun();
            break;
        default:
            break;  // no question file chosen yet
    }
}

// Step 1: from the question page to the answers page.
void TForm1::takeQuestion() {
    // A picture goes only with the question whose box is ticked and whose
    // picture was confirmed in the dialog.
    QString picture;
    if (CheckBox1->Checked() && OpenPictureDialog1->Execute()) {
        picture = OpenPictureDialog1->FileName();
    }
    if (!codepage::isFieldText(picture)) {
        MessageDlg(Dialogs(),
                   QStringLiteral("Путь к рисунку содержит символы, которые нельзя записать в "
                                  "файл вопросов"),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    pname = picture;
    keepPicture(pname);
    kol = static_cast<std::uint16_t>(countFieldValue());
    getvar();
    for (const QString& line : questionfile::pictureMarker(pname)) {
        appendLine(line);
    }
    BitBtn1->SetCaption(QStringLiteral("Сохранить вопрос"));
}

namespace {

// What a crash would take, once this run's journal takes no more questions:
// the questions already in it are kept.
QString journalLostText() {
    const QString start = QStringLiteral(
                              "Не удалось сохранить вопрос для восстановления в папке \"%1\". "
                              "Если программа завершится до записи файла вопросов, ")
                              .arg(questionfile::RecoveryJournal::folder());
    const int kept = journal.questionsKept();
    if (kept == 0) {
        return start + QStringLiteral("вопросы этого запуска будут потеряны.");
    }
    return start + QStringLiteral(
                       "восстановить можно будет только вопросы, сохранённые раньше: %1; этот "
                       "и следующие вопросы будут потеряны.")
                       .arg(QString::number(kept));
}

}  // namespace

// Step 2: from the answers page to the next question or to the end.
void TForm1::takeOptions() {
    for (int k = 1; k <= optionCount; ++k) {
        otv[k] = optionText(k)->Text();
        ball[k] = QString::number(optionScore(k)->Value());
    }
    savevar();
    // On disk before anything else can happen to the run. Where it cannot be
    // kept (a read-only home, a full disk), the run goes on as it would
    // without it, and the author is told once that a crash would lose it.
    bool kept = false;
    {
        const EndAtOnceIfStuck stuck;  // a hung file system must not hold off a logout
        Memo2.endRecord();             // its bytes go beside the journal
        kept = journal.addQuestion(fname, Memo2.lastRecordLines(), pname);
    }
    if (!kept && !journalLostShown) {
        journalLostShown = true;
        MessageDlg(Dialogs(), journalLostText(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    askvpr(konec);
    if (konec == 1) {
        endRun();
    } else {
        getvpr();
    }
}

void TForm1::getvpr() {
    clear();
    vpr();
    vopros();
}

void TForm1::vopros() { BitBtn1->SetTag(stepQuestion); }

void getvar() {
    TForm1* form = Form1;
    form->BitBtn1->SetTag(stepOptions);
    form->answersPage(countFieldValue());
    if (nvpr == 0) {
        form->Memo2.clear();
    }
    for (const QString& line : form->Memo1->Lines()) {
        appendLine(line);
    }
    form->Memo1->Clear();
    ++nvpr;
}

void savevar() {
    for (int k = 1; k <= kol; ++k) {
        appendLine(otv[k]);
        appendLine(questionfile::scoreLine(ball[k].toInt(), k == kol));
    }
}

void askvpr(std::uint8_t& flag) {
    const TModalResult answer =
        MessageDlg(Form1->Dialogs(), QStringLiteral("Вы хотите создать еще один вопрос? "),
                   TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    flag = answer == TModalResult::mrYes ? 0 : 1;
}

// The end of the run: the file is written first, and the window closes only
// once it is on disk. Until then the answers page stays, its fields locked,
// and the bottom button tries again.
void TForm1::endRun() {
    BitBtn1->SetTag(stepRetryWrite);
    lockAnswers();
    if (writeUntilDone()) {
        Close();
    }
}

// Writes the buffer's complete questions to the question file. After a
// failure the author sees why and may choose another file, as often as
// needed; false once the author cancels. The journal stays until the window
// has closed.
bool TForm1::writeUntilDone() {
    for (;;) {
        questionfile::WriteResult result;
        {
            // The run is in the journal: a logout may end the program even while the write
            // hangs on a file system that no longer answers.
            const EndAtOnceIfStuck stuck;
            journal.markWriting(fname, Memo2.completeSize(), Memo2.completeDigest());
            result = questionfile::writeCompleteRecords(fname, Memo2, pictures);
        }
        if (result.ok) {
            written = true;
            return true;
        }
        ShowException(result.error);
        if (result.keptRecordsChanged) {
            takeRecordsFromJournal();
        }
        OpenDialog1->SetFileName(fname);
        if (!OpenDialog1->Execute()) {
            return false;
        }
        fname = OpenDialog1->FileName();
        const EndAtOnceIfStuck stuck;  // the journal's sync, as for a question
        journal.setQuestionFile(fname);
    }
}

// The complete questions once more from the journal, where it holds them all
// as they were made, when those kept on disk for the write were changed: the
// next try writes them from memory. Otherwise the buffer stays as it is, and
// the journal keeps what it holds for the next start.
void TForm1::takeRecordsFromJournal() {
    const std::optional<questionfile::ReadJournal> read =
        journal.path().isEmpty() ? std::nullopt : questionfile::readJournalFile(journal.path());
    if (!read) {
        return;
    }
    questionfile::OutputBuffer taken;
    if (!taken.appendRecords(read->contents.lines)) {
        return;
    }
    if (taken.completeSize() == Memo2.completeSize() &&
        taken.completeDigest() == Memo2.completeDigest()) {
        Memo2 = std::move(taken);
    }
}

// Closing the window with complete questions not yet on disk asks first; a
// question still being made is never written.
bool TForm1::FormCloseQuery() {
    if (written || Memo2.recordCount() == 0) {
        return true;
    }
    const TModalResult answer = MessageDlg(
        Dialogs(), QStringLiteral("Сохранить созданные вопросы в файл?"),
        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    switch (answer) {
        case TModalResult::mrYes:
            return writeUntilDone();
        case TModalResult::mrNo:
            declined = true;
            return true;
        default:
            return false;
    }
}

// The journal of a run that is over, its questions in the question file or
// declined, goes once the window has closed: the removal of a large journal
// never holds the last press, and the file is safely in place before it.
void TForm1::dropFinishedJournal() {
    if (written || declined) {
        journal.remove();
    }
}
