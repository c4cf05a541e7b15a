// The displayed lines of the question field (TMemo::Lines) for a long
// question text, against a bare QTextLayout pass over the same text with the
// same font, text option and width.
#include "question_words.h"
#include "setup.h"
#include "yes_dialog_host.h"

#include "platform/tbuttons.h"
#include "platform/tmemo.h"
#include "questionlayout/questionlayout.h"
#include "window/unit1.h"

#include <QAbstractTextDocumentLayout>
#include <QStringTokenizer>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>

#include <chrono>
#include <memory>

namespace {

constexpr qsizetype textSize = 100 * 1000;  // characters, one byte each in the file
constexpr int repetitions = 15;
constexpr double goal = 2.0;

// Words of a question, Russian and English, up to size characters; a
// paragraph break after every wordsPerParagraph words (0: one paragraph).
QString questionText(qsizetype size, int wordsPerParagraph) {
    const QStringList words = bench::questionWords();
    QString text;
    text.reserve(size + 32);
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0) {
            const bool breaks = wordsPerParagraph > 0 && i % wordsPerParagraph == 0;
            text += breaks ? u'\n' : u' ';
        }
        text += words.at(i % words.size());
    }
    text.truncate(size);
    return text;
}

struct Case {
    const char* name;
    int wordsPerParagraph;
};

const Case cases[] = {{"one paragraph", 0}, {"paragraphs of 60 words", 60}};

// The window on its question page, its field holding one of the texts.
class QuestionField {
public:
    QuestionField() : host_(QStringLiteral("/dev/null")) {
        form_ = CreateForm<TForm1>(host_);
        form_->show();
        if (!QTest::qWaitForWindowExposed(form_.get())) {
            std::abort();
        }
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    TMemo& memo() const { return *form_->Memo1; }

    const QString& holding(const Case& c) {
        if (current_ != &c) {
            text_ = questionText(textSize, c.wordsPerParagraph);
            memo().SetText(text_);
            QCoreApplication::processEvents();
            current_ = &c;
        }
        return text_;
    }

private:
    YesDialogHost host_;
    std::unique_ptr<TForm1> form_;
    const Case* current_ = nullptr;
    QString text_;
};

// Made once the application is, gone before it is.
std::unique_ptr<QuestionField> shownField;

QuestionField& field() { return *shownField; }

// Lays out each paragraph once, line by line, and counts the lines.
qsizetype barePass(const QString& text, const TMemo& memo) {
    const QTextDocument* document = memo.document();
    const QFont font = document->defaultFont();
    const QTextOption option = document->defaultTextOption();
    const qreal width = memo.viewport()->width() - 2 * document->documentMargin();
    QPaintDevice* device = document->documentLayout()->paintDevice();
    qsizetype lines = 0;
    for (const QStringView paragraph : qTokenize(text, u'\n')) {
        QTextLayout layout(paragraph.toString(), font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

template <class Work>
double secondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round computes the field's lines and makes the bare pass.
void linesBenchmark(benchmark::State& state, const Case* c) {
    const QString& text = field().holding(*c);
    const TMemo& memo = field().memo();
    bench::RoundTimer timer;
    qsizetype fieldLines = 0;
    qsizetype bareLines = 0;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"field", [&] { return secondsOf([&] { fieldLines = memo.Lines().size(); }); }},
            {"bare", [&] { return secondsOf([&] { bareLines = barePass(text, memo); }); }},
        }));
    }
    timer.setCounters(state);
    state.counters["lines"] = static_cast<double>(fieldLines);
    // Both must have laid out the same lines, or the comparison says nothing.
    if (fieldLines != bareLines) {
        state.SkipWithError("the bare pass and the field disagree on the lines");
    }
}

std::string nameOf(const Case& c) { return std::string("Lines/") + c.name; }

// One paragraph of a single unbroken word against one of words, as long: the
// field breaks the word anywhere, and it takes no longer than words do.
const std::string unbroken = "Lines/one unbroken word";
constexpr double unbrokenGoal = 3.0;

void unbrokenBenchmark(benchmark::State& state) {
    const QString words = questionText(textSize, 0);
    const QString word(textSize, QChar(u'Ж'));
    const questionlayout::Field shape = questionlayout::questionField();
    bench::RoundTimer timer;
    qsizetype lines = 0;
    for (auto _ : state) {
        state.SetIterationTime(timer.round({
            {"word",
             [&] { return secondsOf([&] { lines = questionlayout::lines(word, shape).size(); }); }},
            {"words",
             [&] { return secondsOf([&] { questionlayout::lines(words, shape).size(); }); }},
        }));
    }
    timer.setCounters(state);
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::GuiSetup setup(argc, argv);
    shownField = std::make_unique<QuestionField>();
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(nameOf(c).c_str(), linesBenchmark, &c)
            ->Repetitions(repetitions)
            ->MinTime(0.2)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(unbroken.c_str(), unbrokenBenchmark)
        ->Repetitions(repetitions)
        ->MinTime(0.2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int result = bench::runAndReport(
        "Displayed lines of the question field, 100 KB of text, median of " +
            std::to_string(repetitions) + " repetitions",
        [](bench::FigureTable& table, const bench::SampleCollector& collector) {
            for (const Case& c : cases) {
                const double lines = collector.counter(nameOf(c), "lines").median;
                bench::addRatioFigure(
                    table, collector, nameOf(c), "field", "bare",
                    std::string("TMemo::Lines against a bare QTextLayout pass, ") + c.name + ", " +
                        std::to_string(static_cast<long long>(lines)) + " lines",
                    goal);
            }
            bench::addRatioFigure(table, collector, unbroken, "word", "words",
                                  "questionlayout::lines of one unbroken word against words of "
                                  "the same length",
                                  unbrokenGoal);
        });
    shownField.reset();
    return result;
}
