/*
 * Computes a measure's min, median and max, prints them as one table row, reads the three clocks
 * the benchmarks time with, and stops the program after clean_up().
 */
#include "report.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cleanup.hpp"

namespace vantrel::bench {

Figures figures_of(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    std::size_t n = samples.size();
    // An even count takes the mean of the middle pair: samples 1, 3, 4, 9 give (3 + 4) / 2 = 3.5.
    // No samples give all zeros.
    double median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {samples.front(), median, samples.back()};
}

void print_row(const std::string& measure, const Figures& figures, const std::string& unit, int digits,
               const std::string& target) {
    auto cell = [&](double value) {
        char text[64];
        // No space when unit is empty; 1.456 with 2 digits and "KiB" prints "1.46 KiB".
        std::snprintf(text, sizeof text, "%.*f%s%s", digits, value, unit.empty() ? "" : " ", unit.c_str());
        return std::string(text);
    };
    std::printf("| %s | %s | %s | %s | %s |\n", measure.c_str(), cell(figures.min).c_str(),
                cell(figures.median).c_str(), cell(figures.max).c_str(), target.c_str());
    std::fflush(stdout);
}

std::string target_text(const std::string& rule, bool met) { return rule + (met ? ": met" : ": NOT met"); }

double steady_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double epoch_ms() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void die(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    clean_up();
    std::exit(1);
}

}  // namespace vantrel::bench
