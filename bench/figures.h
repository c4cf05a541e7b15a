#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The benchmarks measure; the figures compare. Each benchmark repeats its
// measurement, every repetition is kept, and a figure is the median over the
// repetitions of a ratio to a baseline measured in the same run.
namespace bench {

// The least, the median and the most of some measurements, and their noise:
// half the interquartile range, relative to the median.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
    double noise = 0;
};

Spread spreadOf(std::vector<double> values);

// The counters of one repetition of a benchmark, by name.
using Counters = std::map<std::string, double>;

// Shows the summaries of the runs on the console (in colour on a terminal
// only), and keeps for each
// benchmark (by the name it was registered under) the time and the counters
// of every repetition.
class SampleCollector : public benchmark::ConsoleReporter {
public:
    SampleCollector();
    void ReportRuns(const std::vector<Run>& runs) override;

    bool failed() const { return failed_; }
    // Whether the benchmark ran (a filter may have left it out).
    bool ran(const std::string& name) const { return samples_.count(name) > 0; }
    // Seconds per iteration.
    Spread time(const std::string& name) const;
    // A figure worked out from the counters of each repetition.
    Spread each(const std::string& name,
                const std::function<double(const Counters&)>& figure) const;
    Spread counter(const std::string& name, const std::string& counter) const;
    Spread ratio(const std::string& name, const std::string& numerator,
                 const std::string& denominator) const;

private:
    struct Samples {
        std::vector<double> seconds;
        std::vector<Counters> counters;
    };
    const Samples& samples(const std::string& name) const;

    std::map<std::string, Samples> samples_;
    bool failed_ = false;
};

// A counter of a repetition; the program ends with a message when there is
// none of that name.
double valueOf(const Counters& counters, const std::string& name);

// Times a few things back to back, one round after another, each round
// starting with the next one, so that a slower spell of the machine falls on
// all of them. Each has a counter of its own name: its seconds per round.
class RoundTimer {
public:
    // A part does its work and returns the seconds to count, which may be of
    // some of that work only.
    struct Part {
        std::string name;
        std::function<double()> timed;
    };

    // One round; the seconds of the first part.
    double round(const std::vector<Part>& parts);
    void setCounters(benchmark::State& state) const;

private:
    std::map<std::string, double> seconds_;
    size_t rounds_ = 0;
};

// The figures of one benchmark program, printed after its runs, one line
// each: PASS or MISS, the name, the ratio, the values (min/median/max), the
// goal.
class FigureTable {
public:
    explicit FigureTable(std::string heading) : heading_(std::move(heading)) {}

    // ratio: against the figure's floor, "-" for a figure with no floor but
    // a bound of its own; values: what was measured; goal: what it must be.
    void add(std::string name, std::string ratio, std::string values, std::string goal, bool pass);
    // Prints the table; the number of figures that missed their goal.
    int print() const;

private:
    struct Figure {
        std::string name;
        std::string ratio;
        std::string values;
        std::string goal;
        bool pass;
    };
    std::string heading_;
    std::vector<Figure> figures_;
};

// A figure of a benchmark timed with a RoundTimer: the ratio of two of its
// parts, at most goal (its median).
void addRatioFigure(FigureTable& table, const SampleCollector& collector,
                    const std::string& benchmark, const std::string& measured,
                    const std::string& baseline, const std::string& title, double goal);

// "1.07x", "1.02x/1.07x/1.31x" (min/median/max), "0.52 ms",
// "0.50/0.52/0.71 ms", "12.3 MiB": the numbers of the table.
std::string ratioText(double ratio);
std::string ratioText(const Spread& ratio);
std::string millisecondsText(double seconds);
std::string millisecondsText(const Spread& seconds);
std::string mebibytesText(double bytes);

// Hands the command line to the benchmark library; what it does not know is
// left to Qt.
void initialize(int argc, char** argv);

// Runs the benchmarks registered so far with the collector, after
// initialize(); false when one failed.
bool runBenchmarks(SampleCollector& collector);

}  // namespace bench
