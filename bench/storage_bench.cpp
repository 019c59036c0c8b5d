// storage-bench: the launch storage and profile commands through one
// vantrel-invoke process: list_launches, load_launch, discover_profiles and
// save_launch in workspaces of 10 to 10,000 launch files and profile
// folders. Each call is timed by the CPU time that vantrel-invoke spends on
// it, from its request line to its answer line, so time spent waiting for a
// CPU on a busy machine is not in it. Other programs still slow a call down
// (they share the caches and the cores), and only ever add to its time: the
// targets are judged on the fastest of many calls, the call's own cost. A
// call is repeated until at least 1.5 s and 30 calls have gone by, after
// which two runs on a busy machine agree within a few percent.
//   storage-bench VANTREL_INVOKE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child.hpp"
#include "cleanup.hpp"
#include "json/json.hpp"
#include "launch/launch_config.hpp"
#include "launch/launch_config_json.hpp"
#include "launch/launch_file.hpp"
#include "proc_files.hpp"
#include "report.hpp"

using namespace vantrel;
using namespace vantrel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kMinCalls = 30;
constexpr int kMaxCalls = 2'000;
constexpr double kMinSpanMs = 1'500;
constexpr std::size_t kSizes[] = {10, 100, 1'000, 10'000};
constexpr double kListTargetMsPerThousand = 2;
// Ten times the files may cost at most this many times the CPU time: linear,
// with room to spare (the fixed part of a call's cost shrinks in the share,
// a folder's entries fill more of the caches).
constexpr double kLinearGrowth = 15;

// A launch as the page saves one: some of every kind of setting.
LaunchConfig sample_config() {
    LaunchConfig config = default_launch_config();
    config.agent = "claude";
    config.yolo = true;
    config.memory = "8g";
    config.ports = {{"8080", "8080"}, {"3000", "80"}};
    config.volumes = {{"./data", "/data", "rw"}};
    config.profiles = {"web", "db"};
    config.env = {{"EDITOR", "vim", false}, {"API_TOKEN", "secret", true}};
    config.langs = {"python", "go"};
    return config;
}

std::string numbered(const char* prefix, std::size_t i) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%05zu", prefix, i);
    return text;
}

// A workspace with `count` local launch files and `count` profile folders.
void make_workspace(const fs::path& workspace, std::size_t count) {
    const fs::path launches = workspace / ".vantrel" / "local" / "launches";
    fs::create_directories(launches);
    const std::string text = format_launch_file(sample_config());
    for (std::size_t i = 0; i < count; ++i) {
        std::ofstream(launches / (numbered("launch-", i) + ".conf")) << text;
        fs::create_directory(workspace / ".vantrel" / numbered("config.profile-", i));
    }
}

struct Timing {
    Figures cpu;   // ms of vantrel-invoke's CPU time per call
    Figures wall;  // ms from request line to answer line
};

class Invoker {
public:
    Invoker(const std::string& tool, const fs::path& home)
        : child_({{tool}, home.string(), {{"HOME", home.string()}}, false}) {}

    // Times one call; the answer must not be an error.
    void time_call(const std::string& cmd, const Json& args, double& cpu_ms, double& wall_ms) {
        std::string request = Json{{"cmd", cmd}, {"args", args}}.dump();
        const double cpu_before = cpu_ns();
        const double start = steady_ms();
        child_.write_line(request);
        auto answer = child_.read_line(std::chrono::steady_clock::now() + std::chrono::seconds(60));
        wall_ms = steady_ms() - start;
        cpu_ms = (cpu_ns() - cpu_before) / 1e6;
        if (!answer || !answer->starts_with("{\"ok\":")) die(cmd + " failed: " + answer.value_or("(no answer)"));
    }

    // One call that warms up, then as many as it takes (see above).
    Timing timing(const std::string& cmd, const std::function<Json(int)>& args_of_call) {
        double cpu = 0, wall = 0;
        time_call(cmd, args_of_call(-1), cpu, wall);
        std::vector<double> cpu_samples, wall_samples;
        const double start = steady_ms();
        for (int i = 0; i < kMaxCalls && (i < kMinCalls || steady_ms() - start < kMinSpanMs); ++i) {
            time_call(cmd, args_of_call(i), cpu, wall);
            cpu_samples.push_back(cpu);
            wall_samples.push_back(wall);
        }
        return {figures_of(cpu_samples), figures_of(wall_samples)};
    }

private:
    // Read once it waits for its next line: the kernel brings a thread's
    // CPU time up to date when the thread stops running, so a figure read
    // while it still runs after its answer misses its latest stretch.
    double cpu_ns() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (auto facts = process_facts(child_.pid()); facts && facts->state == 'R';
             facts = process_facts(child_.pid())) {
            if (std::chrono::steady_clock::now() > deadline) die("vantrel-invoke keeps running after its answer");
            std::this_thread::yield();
        }
        auto ns = cpu_time_ns(child_.pid());
        if (!ns) die("vantrel-invoke has ended");
        return *ns;
    }

    Child child_;
};

std::string with_commas(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

Figures scaled(const Figures& f, double factor) { return {f.min * factor, f.median * factor, f.max * factor}; }

void print_growth(const std::string& measure, const Timing& at_1000, const Timing& at_10000) {
    const double growth = at_10000.cpu.min / at_1000.cpu.min;
    print_row(measure + ", 10,000 / 1,000 (fastest calls, CPU)", {growth, growth, growth}, "x", 1,
              target_text("<= 15x: linear", growth <= kLinearGrowth));
}

}  // namespace

int main(int argc, char** argv) {
    clean_up_on_signals();
    if (argc != 2) die("usage: storage-bench VANTREL_INVOKE");
    TempFolder root("vantrel-storage-bench");
    fs::create_directory(root.path() / "home");
    Invoker invoke(fs::absolute(argv[1]).string(), root.path() / "home");
    Json config = Json::parse(write_launch_config(sample_config()));

    std::map<std::string, std::map<std::size_t, Timing>> timings;
    for (std::size_t count : kSizes) {
        const fs::path workspace = root.path() / ("workspace-" + std::to_string(count));
        make_workspace(workspace, count);
        const std::string ws = workspace.string();
        const std::string files = with_commas(count) + " files";
        const std::string folders = with_commas(count) + " folders";

        Timing list = invoke.timing("list_launches", [&](int) { return Json{{"workspace", ws}}; });
        print_row("list_launches, " + files + " (CPU)", list.cpu, "ms", 3);
        if (count == 1'000) {
            print_row("list_launches, 1,000 files (wall clock, with the machine's load)", list.wall, "ms", 3);
            // Per file, in microseconds: the 2 ms for 1,000 files.
            print_row("list_launches, 1,000 files, per file (CPU)", scaled(list.cpu, 1e3 / 1'000.0), "us", 3,
                      target_text("fastest <= 2 us (2 ms per 1,000 files)", list.cpu.min <= kListTargetMsPerThousand));
        }

        Timing load = invoke.timing("load_launch", [&](int i) {
            std::size_t which = static_cast<std::size_t>(i + 1) * 7919 % count;
            return Json{{"workspace", ws}, {"name", numbered("launch-", which)}, {"shared", false}};
        });
        print_row("load_launch, one of " + files + " (CPU)", load.cpu, "ms", 3);

        Timing profiles = invoke.timing("discover_profiles", [&](int) { return Json{{"workspace", ws}}; });
        print_row("discover_profiles, " + folders + " (CPU)", profiles.cpu, "ms", 3);

        Timing save = invoke.timing("save_launch", [&](int i) {
            config["memory"] = std::to_string(i + 2) + "g";  // a new text each time
            return Json{{"workspace", ws}, {"name", "default"}, {"shared", false}, {"config", config}};
        });
        print_row("save_launch, beside " + files + " (CPU)", save.cpu, "ms", 3);
        if (count == 1'000)
            print_row("save_launch, beside 1,000 files (wall clock: flushed to disk)", save.wall, "ms", 3);

        timings["list_launches"][count] = list;
        timings["load_launch"][count] = load;
        timings["discover_profiles"][count] = profiles;
        timings["save_launch"][count] = save;
    }
    for (const auto& [command, by_size] : timings) print_growth(command, by_size.at(1'000), by_size.at(10'000));
    return 0;
}
