// The resident memory of a long run as a user's system monitor shows it: a
// process of its own, set up as the program sets itself up, which makes only
// that run, from its start. The author types every question through the
// keyboard, each key sent to the window, which routes it to the field with the
// focus: two lines of text, the count, then six options and their scores, each
// field clicked first; the bottom button is clicked, and the real box that
// asks for another question is answered with Enter. Flushing to disk is off, so
// that the journal's syncs do not take the hours a disk would.
//
// The figures, against the file's bytes: what each question adds from the
// 1,000th to the 10,000th and from there to the last, and all that the
// process holds after 100,000 (VmRSS, and its peak, VmHWM), then its peak once
// one more question is answered with No to another one: the final write reads
// the questions back from where they waited. For scale, the least a Qt window that
// shows text holds: the start's floor (one label, one line field), in a
// process of its own once it has painted.
//
// bench_run_memory [QUESTIONS] makes a shorter run by hand.
#include "flush_switch.h"
#include "platform_notes.h"
#include "real_box_host.h"

#include "platform/programicon.h"
#include "platform/tapplication.h"
#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/termination.h"
#include "platform/tmemo.h"
#include "platform/tspinedit.h"
#include "questionfile/recordlines.h"
#include "window/unit1.h"

#include "figures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int optionCount = 6;
constexpr int runLength = 100 * 1000;
constexpr double memoryGoal = 2.0;
// What each question adds, early in the run against late.
constexpr double flatGoal = 1.2;
// What each question adds, against its bytes, below which nothing grows with the run.
constexpr double noGrowth = 0.1;

// A field of a process's status ("VmRSS", "RssFile"), in bytes.
double statusBytes(const QByteArray& name, const QString& process = QStringLiteral("self")) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly)) {
        std::abort();
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() * 1024;
        }
    }
    std::abort();
}

struct Resident {
    double all = 0;
    double peak = 0;
    double libraries = 0;  // the pages of the program and its libraries

    static Resident now() {
        return {statusBytes("VmRSS"), statusBytes("VmHWM"), statusBytes("RssFile")};
    }
};

// What the floor's window holds once painted; 0 when it did not paint.
double floorResident() {
    QProcess floor;
    floor.start(QStringLiteral(TSTWRITER_LABEL_FLOOR_PROGRAM), {QStringLiteral("--stay")});
    double resident = 0;
    if (floor.waitForReadyRead(10 * 1000)) {
        resident = statusBytes("VmRSS", QString::number(floor.processId()));
    }
    floor.kill();
    floor.waitForFinished();
    return resident;
}

QString questionText(int number) {
    return QStringLiteral("Вопрос %1: сколько будет %2 + %3?\nВыберите один ответ.")
        .arg(number)
        .arg(number % 97)
        .arg(number % 89);
}

QString optionText(int k) { return QStringLiteral("ответ %1 (answer %1)").arg(k); }

int score(int k) { return k == 2 ? 1 : 0; }

// The lines that question number makes in the file, to see that every key arrived.
QStringList questionLines(int number) {
    QStringList lines = questionText(number).split(u'\n');
    lines += questionfile::pictureMarker(QString());
    for (int k = 1; k <= optionCount; ++k) {
        lines += optionText(k);
        lines += questionfile::scoreLine(score(k), k == optionCount);
    }
    return lines;
}

class Author {
public:
    explicit Author(TForm1& form) : form_(form) {}

    void makeQuestion(int number) {
        typeInto(form_.Memo1->viewport(), questionText(number));
        typeInto(form_.SpinEdit1, QString::number(optionCount));
        click(form_.BitBtn1);
        for (int k = 1; k <= optionCount; ++k) {
            typeInto(form_.optionText(k), optionText(k));
            typeInto(form_.optionScore(k), QString::number(score(k)));
        }
        click(form_.BitBtn1);  // the box is answered with Enter
    }

private:
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(form_.windowHandle(), key, modifiers);
    }

    // Clicks the field, selects what it holds and types text over it, a key a
    // character; the event loop turns after each line.
    void typeInto(QWidget* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        typeKey(Qt::Key_A, Qt::ControlModifier);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                typeKey(Qt::Key_Return);
            }
            for (const QChar c : lines.at(i)) {
                QTest::sendKeyEvent(QTest::Click, form_.windowHandle(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
            QCoreApplication::processEvents();
        }
    }

    TForm1& form_;
};

std::string mebibytes(double bytes) { return bench::mebibytesText(bytes); }

}  // namespace

int main(int argc, char** argv) {
    const int questions = argc > 1 ? std::atoi(argv[1]) : runLength;
    if (questions < 1000) {
        std::fprintf(stderr, "usage: bench_run_memory [QUESTIONS, at least 1000]\n");
        return 2;
    }
    // What each question adds is measured over two spans: from a hundredth of
    // the run (before it, the first questions pay for what the window
    // allocates once) to a tenth, and from there to the end.
    const std::array<int, 3> checkpoints{questions / 100, questions / 10, questions};
    silencePlatformNotes();
    TApplication application(argc, argv);
    endCleanlyOnSignals();
    QTemporaryDir folder;
    // A journal of its own: a run that an earlier program left would be offered and
    // taken back at the start, and its questions counted as this run's.
    QTemporaryDir state;
    if (!folder.isValid() || !state.isValid()) {
        return 2;
    }
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    flushswitch::setFlushing(false);
    RealBoxHost host(folder.filePath(QStringLiteral("run.tst")));
    const std::unique_ptr<TForm1> form = CreateForm<TForm1>(host);
    setProgramIconAfterFirstPaint(form.get());  // as the application shows its form
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) {
        return 2;
    }
    QTest::mouseClick(form->Button1, Qt::LeftButton);  // the question file
    QCoreApplication::processEvents();
    const Resident atStart = Resident::now();

    Author author(*form);
    std::array<Resident, 3> resident;
    std::array<double, 3> fileBytes{};
    size_t next = 0;
    for (int made = 1; made <= questions; ++made) {
        author.makeQuestion(made);
        if (form->Memo2.recordCount() != made ||
            form->Memo2.lastRecordLines() != questionLines(made)) {
            std::fprintf(stderr, "question %d did not reach the buffer as typed\n", made);
            return 2;
        }
        if (made == checkpoints.at(next)) {
            resident.at(next) = Resident::now();
            fileBytes.at(next) = static_cast<double>(form->Memo2.size());
            ++next;
        }
    }

    // The end of the run: one question more, and No to another one, which writes the file
    // from where the questions waited and closes the window.
    const Resident beforeWrite = Resident::now();
    host.answerNextWith(Qt::Key_Escape);
    author.makeQuestion(questions + 1);
    QCoreApplication::processEvents();
    const Resident afterWrite = Resident::now();
    if (form->isVisible() ||
        QFileInfo(folder.filePath(QStringLiteral("run.tst"))).size() != form->Memo2.size()) {
        std::fprintf(stderr, "the run's file was not written\n");
        return 2;
    }

    bench::FigureTable table(
        "The resident memory of a run typed through the keyboard, questions of two lines and " +
        std::to_string(optionCount) +
        " options, in a process of its own from its start, against the file's bytes");
    std::array<double, 2> added{};
    for (size_t i = 0; i < added.size(); ++i) {
        const double grown = resident.at(i + 1).all - resident.at(i).all;
        const double bytes = fileBytes.at(i + 1) - fileBytes.at(i);
        added.at(i) = grown / bytes;
        table.add("each question adds, questions " + std::to_string(checkpoints.at(i)) + " to " +
                      std::to_string(checkpoints.at(i + 1)),
                  bench::ratioText(added.at(i)), mebibytes(grown) + " against " + mebibytes(bytes),
                  "<= " + bench::ratioText(memoryGoal), added.at(i) <= memoryGoal);
    }
    // Where neither span adds a tenth of its bytes, their quotient is noise: nothing grows.
    const bool nothingGrows = std::max(added[0], added[1]) <= noGrowth;
    const double flatness = std::max(added[0] / added[1], added[1] / added[0]);
    table.add("each question adds as much early as late",
              nothingGrows ? "-" : bench::ratioText(flatness),
              bench::ratioText(added[0]) + " against " + bench::ratioText(added[1]) +
                  (nothingGrows ? " of the bytes: neither adds " + bench::ratioText(noGrowth)
                                : std::string()),
              "<= " + bench::ratioText(flatGoal) + " or neither adds " + bench::ratioText(noGrowth),
              nothingGrows || flatness <= flatGoal);
    const Resident& atEnd = resident.back();
    const double file = fileBytes.back();
    const std::string held = " against " + mebibytes(file) + "; " + mebibytes(atStart.all) +
                             " before the first question (" + mebibytes(atStart.libraries) +
                             " of it the pages of the program and its libraries); a window "
                             "with a label and a line field: " +
                             mebibytes(floorResident());
    // Less the library pages, which every Qt program on the desktop shares.
    const std::string own = " (" + mebibytes(atEnd.all - atEnd.libraries) + " its own)";
    table.add("all it holds after " + std::to_string(questions) + " questions (VmRSS)",
              bench::ratioText(atEnd.all / file), mebibytes(atEnd.all) + own + held,
              "<= " + bench::ratioText(memoryGoal), atEnd.all <= memoryGoal * file);
    table.add("the most it held (VmHWM)", bench::ratioText(atEnd.peak / file),
              mebibytes(atEnd.peak) + held, "<= " + bench::ratioText(memoryGoal),
              atEnd.peak <= memoryGoal * file);
    table.add("the most it held, the final write included (VmHWM)",
              bench::ratioText(afterWrite.peak / file),
              mebibytes(afterWrite.peak) + " against " + mebibytes(file) + "; " +
                  mebibytes(afterWrite.peak - beforeWrite.peak) + " more than before the write",
              "<= " + bench::ratioText(memoryGoal), afterWrite.peak <= memoryGoal * file);
    return table.print() == 0 ? 0 : 1;
}
