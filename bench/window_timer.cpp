// window-timer: starts the application's window and the bare window in turn
// under the current X display, and measures for each start the time to the
// page's first contentful paint and to "ready" (the page's marker element
// painted and its file on disk), then the summed RSS and PSS of the program
// and every process below it (WebKit's web and network processes). Each
// pair of starts gives one ratio; the order alternates from pair to pair.
//
// Every start gets a fresh HOME, workspace and configuration. The cache
// folder is what decides between the two kinds of start: without a GPU (as
// under Xvfb) WebKit draws through Mesa's llvmpipe, which compiles each GPU
// program the first time it is drawn and keeps it in the cache folder.
//   later: each program keeps one cache folder over all its starts, filled
//          by an uncounted first start: every start after a program's first
//          on a machine.
//   first: a fresh cache folder for every start: a program's first start.
//   window-timer PAIRS VANTREL_UI BARE_WINDOW later|first
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child.hpp"
#include "report.hpp"

using namespace vantrel::bench;
namespace fs = std::filesystem;

namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);
// Memory is read this long after "ready", the same for both programs, once
// the start-up work has settled.
constexpr auto kSettle = std::chrono::seconds(2);

struct Program {
    std::string label;
    std::string path;
    std::string selector;    // the element that is there once the page is ready
    std::string ready_file;  // relative to the folder the program is given
};

struct Start {
    double first_paint_ms = 0;
    double marker_ms = 0;  // the marker element in the page, not yet painted
    double ready_ms = 0;
    double rss_mib = 0;
    double pss_mib = 0;
};

double epoch_ms() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Rss and Pss of one process in KiB, from /proc/PID/smaps_rollup.
std::pair<double, double> memory_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double rss = 0, pss = 0;
    std::string key;
    double value = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (!(fields >> key >> value)) continue;
        if (key == "Rss:") rss = value;
        if (key == "Pss:") pss = value;
    }
    return {rss, pss};
}

// The cache folder of a start: `cache` if it is set, else one inside the
// start's own folder.
Start start_once(const Program& program, const fs::path& cache = {}) {
    char pattern[] = "/tmp/vantrel-window-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) die("cannot make a temporary folder");
    const fs::path root = pattern;
    const fs::path home = root / "home", runtime = root / "runtime", folder = root / "My Project";
    fs::create_directories(home);
    fs::create_directories(folder);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path ready_file = folder / program.ready_file;

    ChildOptions options{{program.path, folder.string()}, "", {}, true};
    options.env = {{"HOME", home.string()},
                   {"XDG_RUNTIME_DIR", runtime.string()},
                   {"XDG_CONFIG_HOME", (home / ".config").string()},
                   {"XDG_DATA_HOME", (home / ".local/share").string()},
                   {"XDG_CACHE_HOME", (cache.empty() ? home / ".cache" : cache).string()},
                   {"NO_AT_BRIDGE", "1"},
                   {"VANTREL_TRACE_STARTUP", program.selector}};
    const double started = epoch_ms();
    Child child(options);

    double first_paint = -1, selector_found = -1, selector_paint = -1, file_seen = -1;
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (first_paint < 0 || selector_paint < 0 || file_seen < 0) {
        if (std::chrono::steady_clock::now() > deadline || !child.running()) {
            child.stop();
            std::error_code ec;
            fs::remove_all(root, ec);
            die(program.label + " did not get ready; what it wrote:\n" + log);
        }
        auto line = child.read_line(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
        if (file_seen < 0 && fs::exists(ready_file)) file_seen = epoch_ms() - started;
        if (!line) continue;
        log += *line + "\n";
        std::istringstream fields(*line);
        std::string tag, event;
        double at = 0;
        if (!(fields >> tag >> event >> at) || tag != "vantrel-trace") continue;
        if (event == "first-paint" && first_paint < 0) first_paint = at - started;
        if (event == "selector-found" && selector_found < 0) selector_found = at - started;
        if (event == "selector-paint" && selector_paint < 0) selector_paint = at - started;
    }
    Start start{first_paint, selector_found, std::max(selector_paint, file_seen), 0, 0};

    std::this_thread::sleep_for(kSettle);
    for (pid_t pid : process_tree(child.pid())) {
        auto [rss, pss] = memory_of(pid);
        start.rss_mib += rss / 1024;
        start.pss_mib += pss / 1024;
    }
    child.stop();
    std::error_code ec;
    fs::remove_all(root, ec);
    if (getenv("VANTREL_BENCH_VERBOSE") != nullptr)
        std::fprintf(stderr,
                     "%s: first paint %.1f ms, marker in the page %.1f ms, painted %.1f ms, file %.1f ms, "
                     "RSS %.1f MiB, PSS %.1f MiB\n",
                     program.label.c_str(), first_paint, selector_found, selector_paint, file_seen, start.rss_mib,
                     start.pss_mib);
    return start;
}

void print_comparison(const std::string& measure, const std::vector<Start>& app, const std::vector<Start>& bare,
                      double Start::*field, const std::string& unit, int digits, double target) {
    std::vector<double> a, b, ratio;
    for (std::size_t i = 0; i < app.size(); ++i) {
        a.push_back(app[i].*field);
        b.push_back(bare[i].*field);
        ratio.push_back(app[i].*field / bare[i].*field);
    }
    print_row(measure + ", application", figures_of(a), unit, digits);
    print_row(measure + ", bare page", figures_of(b), unit, digits);
    Figures r = figures_of(ratio);
    char rule[64] = "";
    if (target > 0) std::snprintf(rule, sizeof rule, "median <= %.1fx", target);
    print_row(measure + ", application / bare page", r, "x", 2,
              target > 0 ? target_text(rule, r.median <= target) : "");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 5 ? argv[4] : "";
    if (argc != 5 || (kind != "later" && kind != "first"))
        die("usage: window-timer PAIRS VANTREL_UI BARE_WINDOW later|first");
    const int pairs = std::atoi(argv[1]);
    if (pairs < 1) die("PAIRS must be at least 1");
    const Program app{"application", argv[2], "main.content > *", ".vantrel/local/launches/default.conf"};
    const Program bare{"bare page", argv[3], "#ready", "ready"};

    fs::path app_cache, bare_cache, caches;
    if (kind == "later") {
        char pattern[] = "/tmp/vantrel-window-bench-caches-XXXXXX";
        if (mkdtemp(pattern) == nullptr) die("cannot make a temporary folder");
        caches = pattern;
        app_cache = caches / "application";
        bare_cache = caches / "bare";
        fs::create_directories(app_cache);
        fs::create_directories(bare_cache);
    }
    // Not counted: they warm the file cache for both, and fill the cache
    // folders of later starts.
    start_once(app, app_cache);
    start_once(bare, bare_cache);
    std::vector<Start> app_starts, bare_starts;
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            app_starts.push_back(start_once(app, app_cache));
            bare_starts.push_back(start_once(bare, bare_cache));
        } else {
            bare_starts.push_back(start_once(bare, bare_cache));
            app_starts.push_back(start_once(app, app_cache));
        }
    }
    if (!caches.empty()) {
        std::error_code ec;
        fs::remove_all(caches, ec);
    }
    // Both programs inherit WebKit's choice of rasteriser from here.
    const bool cpu = getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") != nullptr;
    const std::string of = " (" + kind + " start" + (cpu ? ", CPU rasteriser)" : ")");
    print_comparison("start to first paint" + of, app_starts, bare_starts, &Start::first_paint_ms, "ms", 1, 1.1);
    print_comparison("start to marker element in the page" + of, app_starts, bare_starts, &Start::marker_ms, "ms", 1,
                     0);
    print_comparison("start to ready" + of, app_starts, bare_starts, &Start::ready_ms, "ms", 1, 1.3);
    print_comparison("summed RSS" + of, app_starts, bare_starts, &Start::rss_mib, "MiB", 1, 0);
    print_comparison("summed PSS" + of, app_starts, bare_starts, &Start::pss_mib, "MiB", 1, 1.2);
    return 0;
}
