#pragma once

#include "platform/tform.h"
#include "questionfile/journal.h"
#include "questionfile/outputbuffer.h"

#include <QString>

#include <array>
#include <cstdint>

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TMemo;
class TOpenDialog;
class TOpenPictureDialog;
class TPanel;
class TSpinEdit;

// The one window of the program: a wizard whose pages are made of the same
// components, shown, hidden, moved and relabelled from page to page.
class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(DialogHost& dialogs);
    ~TForm1() override;

    // The components, as the form definition declares them; the form owns them.
    TLabel* Label3;
    TPanel* Panel1;
    TBitBtn* BitBtn1;  // the bottom button; its Tag is the step marker
    TEdit* Edit3;      // Edit3 to Edit8: the texts of options 1 to 6
    TEdit* Edit4;
    TEdit* Edit5;
    TEdit* Edit6;
    TEdit* Edit7;
    TEdit* Edit8;
    TLabel* Label4;  // Label4 to Label9: option captions; Label4 is also the count prompt
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;  // Label10 to Label15: the score captions
    TLabel* Label11;
    TLabel* Label12;
    TLabel* Label13;
    TLabel* Label14;
    TLabel* Label15;
    TButton* Button1;
    TOpenDialog* OpenDialog1;
    TCheckBox* CheckBox1;
    TOpenPictureDialog* OpenPictureDialog1;
    TSpinEdit* SpinEdit1;  // SpinEdit1 to SpinEdit6: option scores; SpinEdit1 is also the count
    TSpinEdit* SpinEdit2;
    TSpinEdit* SpinEdit3;
    TSpinEdit* SpinEdit4;
    TSpinEdit* SpinEdit5;
    TSpinEdit* SpinEdit6;
    TMemo* Memo1;  // the question text
    // The output buffer: the lines of the question file being built. It is
    // never shown, so it needs no widget.
    questionfile::OutputBuffer Memo2;

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

    void getvpr();
    void vpr();
    void vopros();
    void clear();

    // The row of option k, 1 to 6.
    TLabel* optionCaption(int k) const;
    TLabel* scoreCaption(int k) const;
    TEdit* optionText(int k) const;
    TSpinEdit* optionScore(int k) const;

    // The pages that have no name of their own.
    void startPage();
    void answersPage(int n);

private:
    void defineForm();
    void takeQuestion();
    void takeOptions();
    void endRun();
    bool writeUntilDone();
    void takeRecordsFromJournal();
    void dropFinishedJournal();
    bool FormCloseQuery();
    void offerRecovery();
    void takeRecoveredRun(questionfile::RecoveryJournal::Found& found);
    void declineRecoveredRun(questionfile::RecoveryJournal& journal);
    void noteReplacedFile();
};

extern TForm1* Form1;

// The page operations that need no form method, and the cycle's routines.
void hidevpr();
void getvar();
void savevar();
void askvpr(std::uint8_t& flag);

// The state of the authoring run.
namespace unit1 {

// Option rows of the form: a question has 2 to this many options.
constexpr int optionCount = 6;

// Values of the step marker, the Tag of BitBtn1: which step its next press
// performs.
enum Step : int {
    stepNone = 0,
    stepQuestion = 1,
    stepOptions = 2,
    stepRetryWrite = 3,  // the file could not be written; the next press tries again
};

// The run state as one value. The module's own is the one that the names
// below refer to; a default one is the state at program start.
struct RunState {
    QString fname;
    QString pname;
    std::array<QString, 21> otv;
    std::array<QString, 21> ball;
    std::uint16_t kol = 0;
    std::int32_t nvpr = 0;
    std::uint8_t konec = 0;
    bool written = false;
    bool declined = false;
    questionfile::RecoveryJournal journal;
    QStringList pictures;
    bool journalLostShown = false;
};

extern QString& fname;                 // path of the question file
extern QString& pname;                 // picture of the current question; empty for none
extern std::array<QString, 21>& otv;   // option texts, slots 1 to 20 (1 to 6 used)
extern std::array<QString, 21>& ball;  // option scores as decimal text, slots 1 to 20
extern std::uint16_t& kol;             // option count of the current question
extern std::int32_t& nvpr;             // questions whose text has been taken
extern std::uint8_t& konec;            // 1 when the author declined another question

// Whether the complete questions of the output buffer are on disk, or the
// author declined them: what closing the window must not lose.
extern bool& written;
extern bool& declined;

// The complete questions on disk until the file holds them, and the
// pictures of the run's questions, which the question file must not replace.
extern questionfile::RecoveryJournal& journal;
extern QStringList& pictures;
// Whether the author has been told that this run's journal cannot be kept.
extern bool& journalLostShown;

// The state at program start, for a new window. A run of an earlier window
// stays on disk: its journal is closed, not removed.
void resetRunState();
// Exchanges the module's run state with state: a run in another window
// takes the place of this one, which state then holds.
void swapRunState(RunState& state);

}  // namespace unit1
