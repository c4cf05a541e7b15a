#pragma once

#include "figures.h"

#include <QApplication>
#include <QCoreApplication>

#include <functional>
#include <string>

// The set-up that every benchmark program shares, and the end that every one
// comes to: the benchmarks run, then their figures are printed.
namespace bench {

// Hands the command line to the benchmark library, then makes the Qt
// application of a program without windows.
class CoreSetup {
public:
    CoreSetup(int& argc, char** argv);

private:
    struct Options {
        Options(int argc, char** argv) { initialize(argc, argv); }
    };
    Options options_;
    QCoreApplication application_;
};

// The same for a program of windows, which also draw as the tests see them:
// the window's style, and none of the notes that the offscreen platform writes
// at nearly every page change.
class GuiSetup {
public:
    GuiSetup(int& argc, char** argv);

private:
    struct Options {
        Options(int argc, char** argv);
    };
    Options options_;
    QApplication application_;
};

// Registers a benchmark whose rounds time themselves: one iteration a
// repetition, in milliseconds.
void addRounds(const std::string& name, const std::function<void(benchmark::State&)>& rounds,
               int repetitions);

// Runs the benchmarks registered so far and prints the table of figures that
// figures fills: the program's exit code, 0 when every figure met its goal,
// 1 when one missed, 2 when a benchmark failed.
int runAndReport(const std::string& heading,
                 const std::function<void(FigureTable&, const SampleCollector&)>& figures);

}  // namespace bench
