#pragma once
// The benchmark's figures: the min, median and max of a measure's samples,
// printed as one row of the Markdown table that scripts/bench.sh prints.
#include <string>
#include <vector>

namespace vantrel::bench {

struct Figures {
    double min = 0;
    double median = 0;
    double max = 0;
};

Figures figures_of(std::vector<double> samples);

// One row: the measure, its three figures with `digits` decimals followed by
// `unit`, and what its target says (empty when it has none).
void print_row(const std::string& measure, const Figures& figures, const std::string& unit, int digits,
               const std::string& target = "");

// "RULE: met" or "RULE: NOT met".
std::string target_text(const std::string& rule, bool met);

// Milliseconds on the steady clock, for intervals within one process.
double steady_ms();

// Milliseconds of CPU time that the calling thread has used.
double thread_cpu_ms();

// Milliseconds since the epoch, the clock of the page's own times
// (performance.timeOrigin + performance.now()).
double epoch_ms();

// Stops the program with a message on standard error, after clean_up().
[[noreturn]] void die(const std::string& message);

}  // namespace vantrel::bench
