// launch-reader-bench: the launch-file reader's speed on a text of 10^6
// lines, read in this process (load_launch refuses files over 1 MiB). The
// lines mix what hand-written and saved files hold: settings with and
// without inline comments, aliases, lists, comments, blank lines and
// carriage returns. Timed by this thread's CPU time, judged on the fastest
// run: other programs on a busy machine only ever slow a run down.
#include <string>
#include <vector>

#include "launch/launch_file.hpp"
#include "report.hpp"

using namespace vantrel;
using namespace vantrel::bench;

namespace {

constexpr std::size_t kLines = 1'000'000;
constexpr int kRuns = 7;
constexpr double kTargetLinesPerSecond = 2e6;

std::string text_of_lines(std::size_t count) {
    const std::vector<std::string> lines = {
        "# Vantrel launch configuration",
        "agent claude-yolo",
        "agent-args --model opus -p \"fix the build\" # kept",
        "memory 8g # for large builds",
        "cpus 4",
        "gpu nvidia",
        "",
        "port 8080,3000:80, 127.0.0.1:5000:5000",
        "volume ./data:/data:rw",
        "V C:\\Users\\me\\cache:/cache",
        "profiles web, db",
        "  langs Python, TS, c++, go\r",
        "# @hidden",
        "env API_TOKEN=abc=def",
        "e EDITOR=vim # plain comment",
        "git-auth yes",
        "skip-build",
        "log-keep +5",
        "apt-packages ripgrep fd-find \u00e9l\u00e8ve",
        "unknown-key value",
    };
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += lines[i % lines.size()];
        text += '\n';
    }
    return text;
}

}  // namespace

int main() {
    const std::string text = text_of_lines(kLines);
    std::vector<double> rates;
    std::size_t kept = 0;
    for (int run = 0; run <= kRuns; ++run) {
        double start = thread_cpu_ms();
        LaunchConfig config = parse_launch_file(text);
        double seconds = (thread_cpu_ms() - start) / 1e3;
        kept += config.env.size();  // the result is used, so the work is not optimised away
        if (run > 0) rates.push_back(static_cast<double>(kLines) / seconds / 1e6);  // the first run warms up
    }
    if (kept == 0) die("the reader kept no environment entries");
    Figures f = figures_of(rates);
    print_row("launch-file reader, 10^6 lines in one process (CPU)", f, "M lines/s", 2,
              target_text("fastest >= 2 M lines/s", f.max * 1e6 >= kTargetLinesPerSecond));
    return 0;
}
