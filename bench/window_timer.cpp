// window-timer: starts the application's window and the bare window in turn
// on the current X display and measures each start on the screen itself,
// by the X server's pixels of its window (screen_watch.hpp):
//   first paint  the first frame with content;
//   ready        the frame the screen settles on (2 s after the page has
//                painted its marker element), from the moment it first
//                showed, and not before the program's file is on disk;
// then the summed RSS and PSS of the program and every process below it
// (WebKit's web and network processes). Each pair of starts gives one
// ratio; the order alternates from pair to pair.
//
// Every start gets a fresh HOME, workspace and configuration. The cache
// folder decides between the two kinds of start: WebKit keeps its caches
// there, and on its GPU path without a GPU, Mesa's llvmpipe keeps the GPU
// programs it compiled.
//   later: each program keeps one cache folder over all its starts, filled
//          by an uncounted first start: every start after a program's first
//          on a machine.
//   first: a fresh cache folder for every start: a program's first start.
// Both programs take the same GPU path: `auto` lets each decide by the GL
// renderer (as a user's start does), `on` and `off` force it (VANTREL_GPU).
//   window-timer PAIRS VANTREL_UI BARE_WINDOW later|first auto|on|off
//   window-timer --gpu-path      prints what `auto` chooses here: on or off
//   window-timer --probe-cost N  prints rows: what that choice costs a
//                                program, its probe in N new processes
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "child.hpp"
#include "cleanup.hpp"
#include "proc_files.hpp"
#include "report.hpp"
#include "screen_watch.hpp"
#include "shell_gtk/gl_renderer_probe.hpp"

using namespace vantrel::bench;
namespace fs = std::filesystem;
namespace shell = vantrel::shell;

namespace {

constexpr double kStartLimitMs = 60'000;
// The screen's settled frame and the memory are taken this long after the
// page has painted its marker element, the same for both programs.
constexpr double kSettleMs = 2'000;
// How often the file on disk is looked for while nothing else happens.
constexpr int kPollMs = 2;

struct Program {
    std::string label;
    std::string path;
    std::string selector;    // the element that is there once the page is ready
    std::string ready_file;  // relative to the folder the program is given
};

struct Start {
    double first_paint_ms = 0;
    double ready_ms = 0;
    double rss_mib = 0;
    double pss_mib = 0;
};

// Rss and Pss of one process in KiB, from /proc/PID/smaps_rollup; nothing
// for a process that has gone.
std::pair<double, double> memory_of(pid_t pid) {
    double rss = 0, pss = 0;
    std::istringstream lines(read_proc_file("/proc/" + std::to_string(pid) + "/smaps_rollup").value_or(""));
    std::string line, key;
    double value = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        if (!(fields >> key >> value)) continue;
        if (key == "Rss:") rss = value;
        if (key == "Pss:") pss = value;
    }
    return {rss, pss};
}

// The cache folder of a start: `cache` if it is set, else one inside the
// start's own folder.
Start start_once(const Program& program, ScreenWatch& screen, const std::string& gpu, const fs::path& cache) {
    TempFolder root("vantrel-window-bench");
    const fs::path home = root.path() / "home", runtime = root.path() / "runtime", folder = root.path() / "My Project";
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
                   {"VANTREL_GPU", gpu == "auto" ? "" : gpu},
                   {"VANTREL_TRACE_STARTUP", program.selector}};
    screen.take_events();  // what the previous program left
    const double started = epoch_ms();
    Child child(options);
    screen.watch_for(child.pid());

    double page_paint = -1, marker_found = -1, marker_painted = -1, file_seen = -1, settle_at = -1;
    std::string log;
    for (;;) {
        const double now = epoch_ms();
        if (now - started > kStartLimitMs || !child.running())
            die(program.label + " did not get ready" + (child.running() ? " in time" : ": it ended") +
                "; what it wrote:\n" + log);
        if (file_seen < 0 && fs::exists(ready_file)) file_seen = now - started;
        if (settle_at < 0 && marker_painted >= 0 && file_seen >= 0 && screen.first_content())
            settle_at = now + kSettleMs;
        if (settle_at >= 0 && now >= settle_at) break;

        pollfd watched[2] = {{child.output_fd(), POLLIN, 0}, {screen.fd(), POLLIN, 0}};
        ::poll(watched, 2, kPollMs);
        screen.take_events();
        while (auto line = child.read_line(std::chrono::steady_clock::now())) {
            log += *line + "\n";
            std::istringstream fields(*line);
            std::string tag, event;
            double at = 0;
            if (!(fields >> tag >> event >> at) || tag != "vantrel-trace") continue;
            if (event == "first-paint" && page_paint < 0) page_paint = at - started;
            if (event == "selector-found" && marker_found < 0) marker_found = at - started;
            if (event == "selector-paint" && marker_painted < 0) marker_painted = at - started;
        }
    }
    screen.take_events();
    std::optional<Frame> settled = screen.grab();
    if (!settled) die(program.label + ": its window went away before it settled");
    const double first_paint = screen.first_content()->at_ms - started;
    const double on_screen = screen.since(*settled).value_or(settled->at_ms) - started;
    Start start{first_paint, std::max(on_screen, file_seen), 0, 0};
    for (pid_t pid : process_tree(child.pid())) {
        auto [rss, pss] = memory_of(pid);
        start.rss_mib += rss / 1024;
        start.pss_mib += pss / 1024;
    }
    child.stop();
    if (std::getenv("VANTREL_BENCH_VERBOSE") != nullptr)
        std::fprintf(stderr,
                     "%s: screen: first paint %.1f ms, settled %.1f ms (%zu frames); page: first paint %.1f ms, "
                     "marker in the page %.1f ms, painted %.1f ms; file %.1f ms; RSS %.1f MiB, PSS %.1f MiB\n",
                     program.label.c_str(), first_paint, on_screen, screen.frames().size(), page_paint, marker_found,
                     marker_painted, file_seen, start.rss_mib, start.pss_mib);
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
    if (target > 0) std::snprintf(rule, sizeof rule, "median <= %gx", target);
    print_row(measure + ", application / bare page", r, "x", 2,
              target > 0 ? target_text(rule, r.median <= target) : "");
}

// What `auto` chooses on this display, as both programs decide it.
std::string automatic_gpu_path(ScreenWatch& screen) {
    auto path = shell::choose_gpu_path(std::nullopt, shell::gtk::probe_gl_renderer(screen.display()));
    return path == shell::GpuPath::off ? "off" : "on";
}

// The probe's times in a process that has not asked EGL anything yet, as in
// the programs at start-up (ms): the first loads EGL's vendor library,
// which WebKit loads next in any case; the second is the question alone.
std::pair<double, double> probe_costs_in_a_new_process() {
    int result[2];
    if (pipe(result) != 0) die("pipe: " + std::string(std::strerror(errno)));
    pid_t pid = fork();
    if (pid < 0) die("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        ScreenWatch screen;
        double times[2];
        for (double& time : times) {
            const double start = steady_ms();
            (void)shell::gtk::probe_gl_renderer(screen.display());
            time = steady_ms() - start;
        }
        ssize_t written = write(result[1], times, sizeof times);
        _exit(written == static_cast<ssize_t>(sizeof times) ? 0 : 1);
    }
    close(result[1]);
    double times[2] = {-1, -1};
    ssize_t got = read(result[0], times, sizeof times);
    close(result[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof times) || status != 0) die("the probe's process failed");
    return {times[0], times[1]};
}

}  // namespace

int main(int argc, char** argv) {
    clean_up_on_signals();
    if (argc == 2 && std::strcmp(argv[1], "--gpu-path") == 0) {
        ScreenWatch screen;
        std::printf("%s\n", automatic_gpu_path(screen).c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--probe-cost") == 0) {
        std::vector<double> first, again;
        for (int i = 0; i < std::max(1, std::atoi(argv[2])); ++i) {
            auto [with_library, alone] = probe_costs_in_a_new_process();
            first.push_back(with_library);
            again.push_back(alone);
        }
        ScreenWatch screen;
        const std::string here = " (GPU path " + automatic_gpu_path(screen) + " here)";
        print_row("GL renderer probe, first in a process, loading EGL's vendor library" + here, figures_of(first), "ms",
                  2);
        print_row("GL renderer probe, the question alone" + here, figures_of(again), "ms", 2);
        return 0;
    }
    const std::string kind = argc == 6 ? argv[4] : "", gpu = argc == 6 ? argv[5] : "";
    if (argc != 6 || (kind != "later" && kind != "first") || (gpu != "auto" && gpu != "on" && gpu != "off"))
        die("usage: window-timer PAIRS VANTREL_UI BARE_WINDOW later|first auto|on|off\n"
            "       window-timer --gpu-path\n"
            "       window-timer --probe-cost N");
    const int pairs = std::atoi(argv[1]);
    if (pairs < 1) die("PAIRS must be at least 1");
    const Program app{"application", argv[2], "main.content > *", ".vantrel/local/launches/default.conf"};
    const Program bare{"bare page", argv[3], "#ready", "ready"};
    ScreenWatch screen;

    std::optional<TempFolder> caches;
    fs::path app_cache, bare_cache;
    if (kind == "later") {
        caches.emplace("vantrel-window-bench-caches");
        app_cache = caches->path() / "application";
        bare_cache = caches->path() / "bare";
        fs::create_directories(app_cache);
        fs::create_directories(bare_cache);
    }
    // Not counted: they warm the file cache for both, and fill the cache
    // folders of later starts.
    start_once(app, screen, gpu, app_cache);
    start_once(bare, screen, gpu, bare_cache);
    std::vector<Start> app_starts, bare_starts;
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            app_starts.push_back(start_once(app, screen, gpu, app_cache));
            bare_starts.push_back(start_once(bare, screen, gpu, bare_cache));
        } else {
            bare_starts.push_back(start_once(bare, screen, gpu, bare_cache));
            app_starts.push_back(start_once(app, screen, gpu, app_cache));
        }
    }
    const std::string path = gpu == "auto" ? automatic_gpu_path(screen) : gpu;
    const std::string of =
        " (" + kind + " start, GPU path " + path + (gpu == "auto" ? " as the renderer decides)" : ", forced)");
    print_comparison("first paint on screen" + of, app_starts, bare_starts, &Start::first_paint_ms, "ms", 1, 1.1);
    print_comparison("ready on screen" + of, app_starts, bare_starts, &Start::ready_ms, "ms", 1,
                     kind == "later" ? 1.3 : 1.5);
    print_comparison("summed RSS" + of, app_starts, bare_starts, &Start::rss_mib, "MiB", 1, 0);
    print_comparison("summed PSS" + of, app_starts, bare_starts, &Start::pss_mib, "MiB", 1, 1.15);
    return 0;
}
