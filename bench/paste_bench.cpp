// Large pastes into the window, as the author makes them: Ctrl+V typed to the
// window with the text on the clipboard, into the question field (one
// paragraph, and lines of about 100 characters) and into an option field (one
// line). Two figures for each: the longest stop of the event loop from the
// paste until the window answers again, and the time until it answers again,
// that is until a key typed right after the paste has reached the field and
// the field has been painted with it.
//
// A stop is seen by a timer that ticks every millisecond: a tick comes late by
// as long as the loop was held. A text the field refuses (with a beep) counts
// as answered at once; its figure says so.
#include "question_words.h"
#include "setup.h"
#include "yes_dialog_host.h"

#include "platform/refusal.h"
#include "platform/tbuttons.h"
#include "platform/tedit.h"
#include "platform/tmemo.h"
#include "platform/tspinedit.h"
#include "window/unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int repetitions = 3;
constexpr double stopGoalSeconds = 0.100;
constexpr double answerGoalSeconds = 3.0;  // "a few seconds"
// A window that has not answered by then is taken as frozen.
constexpr qint64 patienceMilliseconds = 20 * 1000;

enum class Field { question, option };

struct Case {
    const char* name;
    Field field;
    qsizetype size;       // characters, one byte each in the file
    qsizetype lineChars;  // a line break after about this many; 0: none
};

constexpr qsizetype megabyte = 1000 * 1000;

const Case cases[] = {
    {"question field, 1 MB in one paragraph", Field::question, megabyte, 0},
    {"question field, 1 MB in lines of 100", Field::question, megabyte, 100},
    {"question field, 10 MB in one paragraph", Field::question, 10 * megabyte, 0},
    {"question field, 10 MB in lines of 100", Field::question, 10 * megabyte, 100},
    {"option field, 1 MB", Field::option, megabyte, 0},
    {"option field, 10 MB", Field::option, 10 * megabyte, 0},
};

// Words of a question, Russian and English, up to size characters.
QString pastedText(qsizetype size, qsizetype lineChars) {
    const QStringList words = bench::questionWords();
    QString text;
    text.reserve(size + 32);
    qsizetype lineStart = 0;
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0) {
            const bool breaks = lineChars > 0 && text.size() - lineStart >= lineChars;
            text += breaks ? u'\n' : u' ';
            if (breaks) {
                lineStart = text.size();
            }
        }
        text += words.at(i % words.size());
    }
    text.truncate(size);
    return text;
}

// Watches the event loop: the longest time between two of its turns.
class StopWatch : public QObject {
public:
    StopWatch() {
        ticks_.setInterval(1);
        ticks_.setTimerType(Qt::PreciseTimer);
        connect(&ticks_, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        ticks_.start();
    }
    // The longest stop so far, with the one that is going on now.
    double longestSeconds() {
        tick();
        return static_cast<double>(longest_) / 1e9;
    }
    void stop() { ticks_.stop(); }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Paste {
    double longestStop = 0;
    double answered = 0;
    bool refused = false;  // a beep
    qsizetype held = 0;    // characters in the field after the paste
    bool frozen = false;
};

// The window on the page with the field, made afresh for each paste.
class PasteWindow {
public:
    explicit PasteWindow(Field field) : host_(QStringLiteral("/dev/null")) {
        form_ = CreateForm<TForm1>(host_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        if (!QTest::qWaitForWindowExposed(form_.get())) {
            std::abort();
        }
        QTest::mouseClick(form_->Button1, Qt::LeftButton);  // to the question page
        QCoreApplication::processEvents();
        if (field == Field::question) {
            target_ = form_->Memo1;
            paintedPart_ = form_->Memo1->viewport();
        } else {
            form_->SpinEdit1->SetValue(2);
            QTest::mouseClick(form_->BitBtn1, Qt::LeftButton);  // to the answers page
            QCoreApplication::processEvents();
            target_ = form_->Edit3;
            paintedPart_ = form_->Edit3;
        }
        target_->setFocus();
        QCoreApplication::processEvents();
    }

    Paste paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QCoreApplication::processEvents();
        const int beeps = refusal::beepCount();
        PaintCount paints(paintedPart_);
        StopWatch watch;
        Paste result;
        QElapsedTimer clock;
        watch.start();
        clock.start();
        QTest::keyClick(form_->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        result.refused = refusal::beepCount() != beeps;
        result.held = heldCharacters();
        // The key that follows, as the author types it right after the paste;
        // after a refusal, the field's next paint is its answer.
        if (!result.refused) {
            QTest::sendKeyEvent(QTest::Press, form_->windowHandle(), Qt::Key_X, QStringLiteral("x"),
                                Qt::NoModifier);
        }
        paintedPart_->update();
        const int paintsBefore = paints.count;
        while (clock.elapsed() < patienceMilliseconds &&
               !((result.refused || typedShows()) && paints.count > paintsBefore)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        result.answered = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        result.longestStop = watch.longestSeconds();
        result.frozen = clock.elapsed() >= patienceMilliseconds;
        watch.stop();
        return result;
    }

private:
    qsizetype heldCharacters() const {
        if (const auto* memo = qobject_cast<const TMemo*>(target_)) {
            return memo->document()->characterCount() - 1;
        }
        return qobject_cast<const TEdit*>(target_)->Text().size();
    }

    bool typedShows() const {
        // The last character only: reading the whole text would be most of
        // the time measured.
        if (const auto* memo = qobject_cast<const TMemo*>(target_)) {
            const QTextDocument* document = memo->document();
            return document->characterAt(document->characterCount() - 2) == u'x';
        }
        return qobject_cast<const TEdit*>(target_)->Text().endsWith(u'x');
    }

    YesDialogHost host_;
    std::unique_ptr<TForm1> form_;
    QWidget* target_ = nullptr;
    QWidget* paintedPart_ = nullptr;
};

void pasteBenchmark(benchmark::State& state, const Case* c) {
    const QString text = pastedText(c->size, c->lineChars);
    Paste worst;
    for (auto _ : state) {
        Paste paste;
        {
            PasteWindow window(c->field);
            paste = window.paste(text);
        }
        QCoreApplication::processEvents();
        state.SetIterationTime(paste.answered);
        state.counters["stop"] = paste.longestStop;
        state.counters["answered"] = paste.answered;
        state.counters["refused"] = paste.refused ? 1 : 0;
        state.counters["held"] = static_cast<double>(paste.held);
        state.counters["frozen"] = paste.frozen ? 1 : 0;
    }
}

std::string nameOf(const Case& c) { return std::string("Paste/") + c.name; }

void addFigures(bench::FigureTable& table, const bench::SampleCollector& collector, const Case& c) {
    const std::string name = nameOf(c);
    const bool refused = collector.counter(name, "refused").max > 0;
    const bool frozen = collector.counter(name, "frozen").max > 0;
    const auto held = static_cast<qsizetype>(collector.counter(name, "held").median);
    // A beep with part of the text taken is a cut, which the field must
    // never make; the figure says so.
    const std::string remark =
        frozen      ? " (frozen)"
        : !refused  ? ""
        : held == 0 ? " (refused with a beep)"
                    : " (cut to " + std::to_string(held) + " characters, with a beep)";
    const bench::Spread stop = collector.counter(name, "stop");
    // A megabyte must never hold the window for long; ten must leave it
    // answering within a few seconds.
    const double stopGoal = c.size <= megabyte ? stopGoalSeconds : answerGoalSeconds;
    table.add(c.name + std::string(": longest stop of the event loop") + remark, "-",
              bench::millisecondsText(stop), "<= " + bench::millisecondsText(stopGoal),
              !frozen && stop.max <= stopGoal);
    const bench::Spread answered = collector.counter(name, "answered");
    table.add(c.name + std::string(": answers again after") + remark, "-",
              bench::millisecondsText(answered), "<= " + bench::millisecondsText(answerGoalSeconds),
              !frozen && answered.max <= answerGoalSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    for (const Case& c : cases) {
        bench::addRounds(
            nameOf(c), [&c](benchmark::State& state) { pasteBenchmark(state, &c); }, repetitions);
    }
    return bench::runAndReport(
        "Large pastes, platform " + QGuiApplication::platformName().toStdString() + ", " +
            std::to_string(repetitions) + " pastes each (min/median/max)",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (const Case& c : cases) {
                if (collector.ran(nameOf(c))) {
                    addFigures(table, collector, c);
                }
            }
        });
}
