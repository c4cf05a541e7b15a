/*
 * Carries a benchmark program from its command line to its exit code: addRounds only registers
 * work, which runs later inside runAndReport.
 */
#include "setup.h"

#include "platform_notes.h"

#include "questionlayout/questionlayout.h"

namespace bench {

CoreSetup::CoreSetup(int& argc, char** argv) : options_(argc, argv), application_(argc, argv) {}

GuiSetup::Options::Options(int argc, char** argv) {
    initialize(argc, argv);
    // Runs before QApplication is constructed, because options_ is declared ahead of application_;
    // swapping those members would lose that order.
    silencePlatformNotes();
}

GuiSetup::GuiSetup(int& argc, char** argv) : options_(argc, argv), application_(argc, argv) {
    QApplication::setStyle(QString::fromLatin1(questionlayout::windowStyle));
}

void addRounds(const std::string& name, const std::function<void(benchmark::State&)>& rounds,
               int repetitions) {
    // The lambda keeps its own copy of rounds, since the caller's function may be a temporary,
    // gone before the benchmark runs.
    benchmark::RegisterBenchmark(name.c_str(), [rounds](benchmark::State& state) { rounds(state); })
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

int runAndReport(const std::string& heading,
                 const std::function<void(FigureTable&, const SampleCollector&)>& figures) {
    SampleCollector collector;
    if (!runBenchmarks(collector)) {
        return 2;
    }
    FigureTable table(heading);
    figures(table, collector);
    return table.print() == 0 ? 0 : 1;
}

}  // namespace bench
