// A press of the bottom button, in the window: step 1 (question page to
// answers page) with a short question and with one of 100,000 characters, and
// step 2 (answers page, the real "another question?" box answered with Enter,
// the next question page), each after 10 and 10,000 questions already made.
// The time of a press covers the click and the events it leaves behind
// (layout, repaint). Step 2 is also set against its floor: a bare message box
// of the same text and buttons, shown and answered the same way.
//
// The runs are windows, made once; each round makes one short and one long
// question in each, in turn, so that the figures compare presses made moments
// apart. The window module keeps its run in Form1 and its run state; the
// benchmark switches both from one window to the next.
//
// The memory of a run is measured in a process of its own (run_memory_bench).
#include "question_words.h"
#include "real_box_host.h"
#include "setup.h"

#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tmemo.h"
#include "platform/tspinedit.h"
#include "window/unit1.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int optionCount = 6;
constexpr int rounds = 21;
constexpr qsizetype longQuestion = 100 * 1000;  // characters
constexpr double pressGoalSeconds = 2e-3;
constexpr double longPressGoalSeconds = 100e-3;
// Flat: a press after many questions takes no longer than after one, within
// the noise of their ratio, and within 10% whatever the noise.
constexpr double flatAllowance = 0.10;
constexpr std::array<int, 2> runSizes = {10, 10000};

// An authoring run in a window of its own. The texts are set directly; the
// presses are the author's clicks. A new run is the current one.
class AuthoringRun {
public:
    AuthoringRun(const QString& fileName, int size) : host_(fileName) {
        longText_ = longQuestionText();
        form_ = CreateForm<TForm1>(host_);
        form_->show();
        if (!QTest::qWaitForWindowExposed(form_.get())) {
            std::abort();
        }
        QTest::mouseClick(form_->Button1, Qt::LeftButton);  // the question file
        QCoreApplication::processEvents();
        while (made_ < size) {
            step1(false);
            step2();
        }
    }

    int made() const { return made_; }

    // The run leaves the window module's state for its own, and back.
    void leave() { unit1::swapRunState(state_); }
    void enter() {
        Form1 = form_.get();
        unit1::swapRunState(state_);
    }

    // Step 1 and step 2 of a question, the texts set first; the seconds of
    // the press alone, or nothing when it did not reach the page it should.
    std::optional<double> step1(bool longOne) {
        enterQuestion(longOne);
        const double seconds = timedPress();
        return onAnswersPage() ? std::optional(seconds) : std::nullopt;
    }
    std::optional<double> step2() {
        enterOptions();
        const double seconds = timedPress();
        ++made_;
        return onAnswersPage() ? std::nullopt : std::optional(seconds);
    }

private:
    bool onAnswersPage() const { return form_->BitBtn1->Tag() == unit1::stepOptions; }

    // Words in paragraphs of 60, as an author would paste a long text.
    static QString longQuestionText() {
        const QStringList words = bench::questionWords();
        QString text;
        for (int i = 0; text.size() < longQuestion; ++i) {
            if (i > 0) {
                text += i % 60 == 0 ? u'\n' : u' ';
            }
            text += words.at(i % words.size());
        }
        text.truncate(longQuestion);
        return text;
    }

    void enterQuestion(bool longOne) {
        form_->Memo1->SetText(
            longOne ? longText_
                    : QStringLiteral("Вопрос %1: сколько будет %2 + %3?\nВыберите один ответ.")
                          .arg(made_ + 1)
                          .arg(made_ % 97)
                          .arg(made_ % 89));
        form_->SpinEdit1->SetValue(optionCount);
    }

    void enterOptions() {
        for (int k = 1; k <= optionCount; ++k) {
            form_->optionText(k)->SetText(QStringLiteral("ответ %1 (answer %1)").arg(k));
            form_->optionScore(k)->SetValue(k == 2 ? 1 : 0);
        }
    }

    double timedPress() {
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();  // what the box's closing left behind
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(end - start).count();
    }

    RealBoxHost host_;
    std::unique_ptr<TForm1> form_;
    QString longText_;
    unit1::RunState state_;
    int made_ = 0;
};

// The three runs, one of them current. Each grows by a question a round; the
// smallest is made afresh before it has doubled.
class Runs {
public:
    explicit Runs(QString fileName) : fileName_(std::move(fileName)) {
        for (size_t i = 0; i < runSizes.size(); ++i) {
            make(i);
        }
    }

    AuthoringRun& use(size_t i) {
        if (i == 0 && runs_[0]->made() > 2 * runSizes[0]) {
            make(0);
        } else if (i != current_) {
            runs_[current_]->leave();
            runs_[i]->enter();
            current_ = i;
        }
        return *runs_[i];
    }

private:
    void make(size_t i) {
        if (runs_[current_]) {
            runs_[current_]->leave();
        }
        runs_[i].reset();
        runs_[i] = std::make_unique<AuthoringRun>(fileName_, runSizes[i]);
        current_ = i;
    }

    QString fileName_;
    std::array<std::unique_ptr<AuthoringRun>, runSizes.size()> runs_;
    size_t current_ = 0;
};

std::unique_ptr<Runs> runs;  // gone before the application is

const char* const stepNames[] = {"step 1, short question", "step 1, 100,000 characters",
                                 "step 2, real box"};
enum Press { shortStep1, longStep1, realStep2 };

std::string nameOf(Press press, int made) {
    return std::string(stepNames[press]) + ", after " + std::to_string(made);
}

// The floor of step 2's box: the same box, bare, answered the same way.
double bareBoxSeconds() {
    const auto start = std::chrono::steady_clock::now();
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                        QStringLiteral("Вы хотите создать еще один вопрос? "));
        QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        box.setEscapeButton(box.addButton(QStringLiteral("&No"), QMessageBox::NoRole));
        box.setDefaultButton(yes);
        answerNextModalWithEnter();
        box.exec();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round makes a short and a long question in each run, starting with
// the next run, and shows the bare box once.
void pressBenchmark(benchmark::State& state) {
    bench::Counters seconds;
    size_t round = 0;
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < runSizes.size(); ++i) {
            const size_t turn = (round + i) % runSizes.size();
            AuthoringRun& run = runs->use(turn);
            for (const bool longOne : {false, true}) {
                const std::optional<double> step1 = run.step1(longOne);
                const std::optional<double> step2 = step1 ? run.step2() : std::nullopt;
                if (!step2) {
                    state.SkipWithError("a press did not reach the page it should");
                    return;
                }
                seconds[nameOf(longOne ? longStep1 : shortStep1, runSizes[turn])] += *step1;
                if (!longOne) {
                    seconds[nameOf(realStep2, runSizes[turn])] += *step2;
                }
                total += *step1 + *step2;
            }
        }
        seconds["bare box"] += bareBoxSeconds();
        state.SetIterationTime(total);
        ++round;
    }
    for (const auto& [name, sum] : seconds) {
        state.counters[name] = sum / static_cast<double>(round);
    }
}

void addFigures(bench::FigureTable& table, const bench::SampleCollector& collector, Press press) {
    const std::string first = nameOf(press, runSizes[0]);
    for (const int made : runSizes) {
        const std::string name = nameOf(press, made);
        const bench::Spread seconds = collector.counter("Press", name);
        if (press == realStep2) {
            // Ours: all but what the bare box takes in the same round.
            const bench::Spread ours = collector.each("Press", [&](const bench::Counters& c) {
                return bench::valueOf(c, name) - bench::valueOf(c, "bare box");
            });
            table.add(name + ": ours beyond a bare box",
                      bench::ratioText(collector.ratio("Press", name, "bare box")),
                      bench::millisecondsText(ours) + " beyond " +
                          bench::millisecondsText(collector.counter("Press", "bare box")),
                      "< " + bench::millisecondsText(pressGoalSeconds),
                      ours.median < pressGoalSeconds);
        } else {
            const double goal = press == longStep1 ? longPressGoalSeconds : pressGoalSeconds;
            table.add(name, "-", bench::millisecondsText(seconds),
                      "< " + bench::millisecondsText(goal), seconds.median < goal);
        }
        if (made != runSizes[0]) {
            const bench::Spread ratio = collector.ratio("Press", name, first);
            const double allowance = std::max(flatAllowance, ratio.noise);
            table.add(name + " against after " + std::to_string(runSizes[0]),
                      bench::ratioText(ratio), "flat", "<= " + bench::ratioText(1 + allowance),
                      ratio.median <= 1 + allowance);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return 2;
    }
    runs = std::make_unique<Runs>(folder.filePath(QStringLiteral("run.tst")));
    bench::addRounds("Press", pressBenchmark, rounds);
    const int result =
        bench::runAndReport("A press of the bottom button, 6 options, platform " +
                                QGuiApplication::platformName().toStdString() + ", median of " +
                                std::to_string(rounds) + " presses each",
                            [](bench::FigureTable& table, const bench::SampleCollector& collector) {
                                addFigures(table, collector, shortStep1);
                                addFigures(table, collector, longStep1);
                                addFigures(table, collector, realStep2);
                            });
    runs.reset();
    return result;
}
