// The last press of a long run: 100,000 questions of 6 options made, the
// press on the last answers page answered No to "another question?", which
// writes the file and closes the window. Timed from the click until the
// window has closed, against the write of the same bytes to a new file by
// questionfile::writeFileBytes in the same round: what the press takes
// beyond its write. The two go first in turn, round by round, so that
// neither always finds the disk after the other's work.
//
// The run is brought back from a journal, as after a crash, so that it need
// not be typed: each round starts a window on a copy of the journal of
// 100,000 questions, makes one more question and presses.
#include "flush_switch.h"
#include "real_box_host.h"
#include "setup.h"

#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tmemo.h"
#include "platform/tspinedit.h"
#include "questionfile/journal.h"
#include "questionfile/question.h"
#include "questionfile/writer.h"
#include "window/unit1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int questions = 100 * 1000;
constexpr int optionCount = 6;
constexpr int rounds = 11;
constexpr double beyondWriteGoalSeconds = 40e-3;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

questionfile::Question question(int q) {
    questionfile::Question made;
    made.lines = {QStringLiteral("Вопрос %1: сколько будет %2 + %3? Choose one answer.")
                      .arg(q)
                      .arg(q % 97)
                      .arg(q % 89)};
    for (int k = 1; k <= optionCount; ++k) {
        made.options.push_back({QStringLiteral("ответ %1 к вопросу %2").arg(k).arg(q), k == 2});
    }
    return made;
}

// The folders of the benchmark: the state folder of its journals, and the
// question files beside the benchmark, on the disk it was built on.
struct Folders {
    Folders()
        : files(QCoreApplication::applicationDirPath() + QStringLiteral("/last-press-XXXXXX")) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    }
    QString file(const QString& name) const { return files.filePath(name); }
    QString journals() const { return questionfile::RecoveryJournal::folder(); }

    QTemporaryDir state;
    QTemporaryDir files;
};

std::unique_ptr<Folders> folders;
QByteArray runJournal;  // the journal of the 100,000 questions, as the program wrote it
QByteArray runFile;     // the question file that the last press writes, once it has

// The journal as the program writes it, question by question; flushing is off
// while it is made, which changes none of its bytes.
bool makeRunJournal() {
    flushswitch::setFlushing(false);
    bool kept = true;
    QString path;
    {
        questionfile::RecoveryJournal journal;
        for (int q = 1; q <= questions && kept; ++q) {
            kept = journal.addQuestion(folders->file(QStringLiteral("run.tst")),
                                       recordLines(question(q)), QString());
        }
        path = journal.path();
    }
    flushswitch::setFlushing(true);
    QFile file(path);
    kept = kept && file.open(QIODevice::ReadOnly);
    runJournal = file.readAll();
    file.remove();
    return kept && !runJournal.isEmpty();
}

// Each write starts with nothing of the folder's waiting to go to disk.
void settle() {
    const int fd =
        ::open(QFile::encodeName(folders->files.path()).constData(), O_RDONLY | O_DIRECTORY);
    ::syncfs(fd);
    ::close(fd);
}

void removeQuestionFiles() {
    for (const QString& name : QDir(folders->files.path()).entryList(QDir::Files)) {
        QFile::remove(folders->file(name));
    }
}

// One round: the run brought back, one more question, the last press; the
// seconds of the press and of the write of the same bytes.
struct Round {
    double press = 0;
    double write = 0;
    std::string error;
};

// The write of the file's bytes to a new file, by itself.
std::optional<double> writeAlone() {
    settle();
    const Clock::time_point writing = Clock::now();
    const bool ok =
        questionfile::writeFileBytes(folders->file(QStringLiteral("again.tst")), runFile).ok;
    const double seconds = secondsSince(writing);
    QFile::remove(folders->file(QStringLiteral("again.tst")));
    return ok ? std::optional(seconds) : std::nullopt;
}

Round lastPress(int round) {
    Round timed;
    removeQuestionFiles();
    std::optional<double> written;
    if (round % 2 == 0 && !runFile.isEmpty()) {
        written = writeAlone();
        if (!written) {
            return {0, 0, "the write of the same bytes failed"};
        }
    }
    QDir().mkpath(folders->journals());
    QFile journal(QDir(folders->journals()).filePath(QStringLiteral("run.journal")));
    if (!journal.open(QIODevice::WriteOnly) || journal.write(runJournal) != runJournal.size()) {
        return {0, 0, "cannot copy the journal"};
    }
    journal.close();

    const QString file = folders->file(QStringLiteral("run.tst"));
    RealBoxHost host(file);  // Enter: Yes, bring the run back
    std::unique_ptr<TForm1> form = CreateForm<TForm1>(host);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()) || unit1::nvpr != questions) {
        return {0, 0, "the run was not brought back"};
    }
    const questionfile::Question last = question(questions + 1);
    form->Memo1->SetText(last.lines.front());
    form->SpinEdit1->SetValue(optionCount);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    for (int k = 1; k <= optionCount; ++k) {
        form->optionText(k)->SetText(last.options[k - 1].text);
        form->optionScore(k)->SetValue(last.options[k - 1].score);
    }
    QCoreApplication::processEvents();
    settle();

    host.answerNextWith(Qt::Key_Escape);  // No: no other question
    const Clock::time_point pressed = Clock::now();
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    timed.press = secondsSince(pressed);
    if (form->isVisible()) {
        return {0, 0, "the last press did not close the window"};
    }
    QCoreApplication::processEvents();  // the journal goes
    form.reset();

    QFile writtenFile(file);
    const QByteArray bytes =
        writtenFile.open(QIODevice::ReadOnly) ? writtenFile.readAll() : QByteArray();
    if (bytes.size() < runJournal.size() / 2 || (!runFile.isEmpty() && bytes != runFile)) {
        return {0, 0, "the file was not written"};
    }
    runFile = bytes;
    if (!written) {
        written = writeAlone();
    }
    removeQuestionFiles();
    if (!written) {
        return {0, 0, "the write of the same bytes failed"};
    }
    timed.write = *written;
    return timed;
}

void lastPressBenchmark(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        const Round timed = lastPress(++round);
        if (!timed.error.empty()) {
            state.SkipWithError(timed.error.c_str());
            return;
        }
        state.SetIterationTime(timed.press);
        state.counters["press"] = timed.press;
        state.counters["write"] = timed.write;
    }
}

void addFigures(bench::FigureTable& table, const bench::SampleCollector& collector) {
    const bench::Spread beyond = collector.each("LastPress", [](const bench::Counters& c) {
        return bench::valueOf(c, "press") - bench::valueOf(c, "write");
    });
    table.add("the last press of a run of " + std::to_string(questions) +
                  " questions, until the window has closed, beyond its write",
              bench::ratioText(collector.ratio("LastPress", "press", "write")),
              bench::millisecondsText(beyond) + " beyond " +
                  bench::millisecondsText(collector.counter("LastPress", "write")),
              "<= " + bench::millisecondsText(beyondWriteGoalSeconds),
              beyond.median <= beyondWriteGoalSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    folders = std::make_unique<Folders>();
    if (!folders->state.isValid() || !folders->files.isValid() || !makeRunJournal()) {
        std::fprintf(stderr, "cannot make the journal of the run\n");
        return 2;
    }
    bench::addRounds("LastPress", lastPressBenchmark, rounds);
    const int result = bench::runAndReport("The last press of a long run, platform " +
                                               QGuiApplication::platformName().toStdString() +
                                               ", median of " + std::to_string(rounds) + " runs",
                                           addFigures);
    folders.reset();
    return result;
}
