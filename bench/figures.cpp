/*
 * Turns the timings of benchmark runs into lines that pass or miss a goal. RoundTimer adds up the
 * seconds of each part and hands their averages to the library as counters; SampleCollector, given
 * to the library as its reporter, keeps those counters for each repetition; the Spread functions
 * reduce them to least, median and most, which FigureTable prints. The order is initialize(), then
 * runBenchmarks(), then the questions to the collector. Asking for a benchmark or counter that was
 * not measured ends the program with status 2.
 */
#include "figures.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// The value at fraction q of the sorted values, interpolated between
// neighbours.
double quantile(const std::vector<double>& sorted, double q) {
    // Needs at least one value, as size() - 1 would wrap round for none. Of three values, q = 0.25
    // falls at position 0.5, halfway between the first and the second.
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(std::floor(position));
    // Keeps the upper neighbour inside the vector when the position is the last one, as with a
    // single value.
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double part = position - static_cast<double>(below);
    return sorted[below] + part * (sorted[above] - sorted[below]);
}

// The format must take exactly one double; a text longer than 63 characters is cut short.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

Spread spreadOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    Spread spread;
    spread.min = values.front();
    spread.max = values.back();
    spread.median = quantile(values, 0.5);
    // A median of zero leaves the noise at 0 instead of dividing by it. For 8, 10 and 14 the
    // quartiles are 9 and 12, so the noise is 3 / 20 = 0.15. The absolute value keeps it positive
    // for figures that are differences and may fall below zero.
    if (spread.median != 0) {
        spread.noise =
            (quantile(values, 0.75) - quantile(values, 0.25)) / (2 * std::fabs(spread.median));
    }
    return spread;
}

SampleCollector::SampleCollector()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

// Sorts out what is kept from what is shown: single repetitions are kept as samples, the library's
// own aggregates are only shown, and a failed run is shown and marks the whole collector as
// failed.
void SampleCollector::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.error_occurred) {
            failed_ = true;
        } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
            // The function name comes without the suffixes the library adds for repetitions or
            // manual time, so the name used at registration finds it.
            Samples& kept = samples_[run.run_name.function_name];
            // The library gives the total over all iterations of the repetition, so it is divided
            // to get seconds for one.
            kept.seconds.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            Counters counters;
            for (const auto& [name, counter] : run.counters) {
                counters[name] = counter.value;
            }
            kept.counters.push_back(std::move(counters));
        }
        // The console shows the summaries (median, spread) of repeated runs.
        if (run.run_type == Run::RT_Aggregate || run.error_occurred || run.repetitions <= 1) {
            shown.push_back(run);
        }
    }
    if (!shown.empty()) {
        ConsoleReporter::ReportRuns(shown);
    }
}

const SampleCollector::Samples& SampleCollector::samples(const std::string& name) const {
    const auto found = samples_.find(name);
    if (found == samples_.end()) {
        std::fprintf(stderr, "no measurement named %s (the figures need every benchmark)\n",
                     name.c_str());
        std::exit(2);
    }
    return found->second;
}

Spread SampleCollector::time(const std::string& name) const {
    return spreadOf(samples(name).seconds);
}

// The figure is worked out within each repetition and the spread taken afterwards, so a slow
// repetition affects both of its sides together.
Spread SampleCollector::each(const std::string& name,
                             const std::function<double(const Counters&)>& figure) const {
    std::vector<double> figures;
    for (const Counters& counters : samples(name).counters) {
        figures.push_back(figure(counters));
    }
    return spreadOf(figures);
}

Spread SampleCollector::counter(const std::string& name, const std::string& counter) const {
    return each(name, [&](const Counters& counters) { return valueOf(counters, counter); });
}

// The median of the ratios, not the ratio of the medians: 4/2, 9/3 and 10/2 give 2, 3 and 5 with
// median 3, where the medians 9 and 2 would give 4.5.
Spread SampleCollector::ratio(const std::string& name, const std::string& numerator,
                              const std::string& denominator) const {
    return each(name, [&](const Counters& counters) {
        return valueOf(counters, numerator) / valueOf(counters, denominator);
    });
}

double valueOf(const Counters& counters, const std::string& name) {
    const auto found = counters.find(name);
    if (found == counters.end()) {
        std::fprintf(stderr, "no counter named %s\n", name.c_str());
        std::exit(2);
    }
    return found->second;
}

double RoundTimer::round(const std::vector<Part>& parts) {
    double first = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // With three parts the first round runs 0, 1, 2, the next 1, 2, 0 and the third 2, 0, 1.
        const size_t turn = (rounds_ + i) % parts.size();
        const double seconds = parts[turn].timed();
        // Added up by name, so two parts of the same name would share one sum.
        seconds_[parts[turn].name] += seconds;
        // Picks out the part listed first, whatever its turn in this round.
        if (turn == 0) {
            first = seconds;
        }
    }
    ++rounds_;
    return first;
}

void RoundTimer::setCounters(benchmark::State& state) const {
    const double rounds = rounds_ > 0 ? static_cast<double>(rounds_) : 1;
    for (const auto& [name, seconds] : seconds_) {
        // An average over the rounds, so that repetitions with different numbers of rounds can be
        // compared.
        state.counters[name] = seconds / rounds;
    }
}

void FigureTable::add(std::string name, std::string ratio, std::string values, std::string goal,
                      bool pass) {
    figures_.push_back(
        {std::move(name), std::move(ratio), std::move(values), std::move(goal), pass});
}

int FigureTable::print() const {
    std::printf("\n== %s\n", heading_.c_str());
    int misses = 0;
    for (const Figure& figure : figures_) {
        std::printf("%-4s %s | ratio %s | %s | goal %s\n", figure.pass ? "PASS" : "MISS",
                    figure.name.c_str(), figure.ratio.c_str(), figure.values.c_str(),
                    figure.goal.c_str());
        misses += figure.pass ? 0 : 1;
    }
    std::fflush(stdout);
    return misses;
}

void addRatioFigure(FigureTable& table, const SampleCollector& collector,
                    const std::string& benchmark, const std::string& measured,
                    const std::string& baseline, const std::string& title, double goal) {
    // Only the median decides, and a median equal to the goal passes; the least and the most are
    // printed to show the spread.
    const Spread ratio = collector.ratio(benchmark, measured, baseline);
    table.add(title, ratioText(ratio),
              millisecondsText(collector.counter(benchmark, measured)) + " against " +
                  millisecondsText(collector.counter(benchmark, baseline)),
              "<= " + ratioText(goal), ratio.median <= goal);
}

std::string ratioText(double ratio) { return formatted("%.2fx", ratio); }

std::string ratioText(const Spread& ratio) {
    return formatted("%.2fx", ratio.min) + formatted("/%.2fx", ratio.median) +
           formatted("/%.2fx", ratio.max);
}

std::string millisecondsText(double seconds) { return formatted("%.3f ms", seconds * 1e3); }

std::string millisecondsText(const Spread& seconds) {
    return formatted("%.3f", seconds.min * 1e3) + formatted("/%.3f", seconds.median * 1e3) +
           formatted("/%.3f ms", seconds.max * 1e3);
}

std::string mebibytesText(double bytes) { return formatted("%.1f MiB", bytes / (1 << 20)); }

void initialize(int argc, char** argv) {
    // The library takes out the options it knows; Qt sees the whole line.
    std::vector<char*> arguments(argv, argv + argc);
    // Keeps the closing null pointer that argv has by convention. The library shifts the pointers
    // of this copy and lowers count, so the caller's argc and argv stay whole.
    arguments.push_back(nullptr);
    int count = argc;
    benchmark::Initialize(&count, arguments.data());
}

// False only when a run reported an error; a filter that matches nothing still gives true.
bool runBenchmarks(SampleCollector& collector) {
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return !collector.failed();
}

}  // namespace bench
