// The resident memory of a long run as a user's system monitor shows it: a
// process of its own, which makes only that run, from its start. Its window
// makes 100,000 questions of two lines and six options, each pressed through
// as the author does (with flushing to disk off, so that the journal's syncs
// do not take the hours a disk would); at 100, 10,000 and 100,000 questions
// the resident memory it has gained since before the first question, and all
// that it holds, are set against the file's bytes so far.
#include "flush_switch.h"
#include "setup.h"
#include "yes_dialog_host.h"

#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tmemo.h"
#include "platform/tspinedit.h"
#include "window/unit1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int optionCount = 6;
constexpr int checkpoints[] = {100, 1000, 10 * 1000, 100 * 1000};
constexpr double memoryGoal = 2.0;

double residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        std::abort();
    }
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void press(TForm1& form) {
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void makeQuestion(TForm1& form, int number) {
    form.Memo1->SetText(QStringLiteral("Вопрос %1: сколько будет %2 + %3, если считать в "
                                       "десятичной системе счисления?\nВыберите один ответ.")
                            .arg(number)
                            .arg(number % 97)
                            .arg(number % 89));
    form.SpinEdit1->SetValue(optionCount);
    press(form);
    for (int k = 1; k <= optionCount; ++k) {
        form.optionText(k)->SetText(QStringLiteral("ответ %1 (answer %1)").arg(k));
        form.optionScore(k)->SetValue(k == 2 ? 1 : 0);
    }
    press(form);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return 2;
    }
    flushswitch::setFlushing(false);
    YesDialogHost host(folder.filePath(QStringLiteral("run.tst")));
    const std::unique_ptr<TForm1> form = CreateForm<TForm1>(host);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        return 2;
    }
    QTest::mouseClick(form->Button1, Qt::LeftButton);  // the question file
    QCoreApplication::processEvents();
    const double before = residentBytes();
    bench::FigureTable table("The resident memory of a run of questions of two lines and " +
                             std::to_string(optionCount) +
                             " options, in a process of its own, against the file's bytes");
    int made = 0;
    for (const int checkpoint : checkpoints) {
        while (made < checkpoint) {
            makeQuestion(*form, ++made);
        }
        const double grown = residentBytes() - before;
        const auto file = static_cast<double>(form->Memo2.bytes().size());
        table.add("gained over " + std::to_string(made) + " questions",
                  bench::ratioText(grown / file),
                  bench::mebibytesText(grown) + " against " + bench::mebibytesText(file) + "; " +
                      bench::mebibytesText(residentBytes()) + " in all",
                  "<= " + bench::ratioText(memoryGoal), grown <= memoryGoal * file);
    }
    return table.print() == 0 ? 0 : 1;
}
