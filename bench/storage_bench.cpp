// storage-bench: the launch storage and profile commands through one
// vantrel-invoke process, timed per call from request line to answer line:
// list_launches, load_launch and discover_profiles in workspaces of 10 to
// 10,000 launch files or profile folders, and save_launch.
//   storage-bench VANTREL_INVOKE
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "child.hpp"
#include "json/json.hpp"
#include "launch/launch_config.hpp"
#include "launch/launch_config_json.hpp"
#include "launch/launch_file.hpp"
#include "report.hpp"

using namespace vantrel;
using namespace vantrel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kCalls = 15;
constexpr std::size_t kSizes[] = {10, 100, 1'000, 10'000};
constexpr double kListTargetMs = 2;
constexpr double kProfilesGrowthTarget = 15;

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

class Invoker {
public:
    Invoker(const std::string& tool, const fs::path& home)
        : child_({{tool}, home.string(), {{"HOME", home.string()}}, false}) {}

    // The call's time in milliseconds; the answer must not be an error.
    double time_call(const std::string& cmd, const Json& args) {
        std::string request = Json{{"cmd", cmd}, {"args", args}}.dump();
        double start = steady_ms();
        child_.write_line(request);
        auto answer = child_.read_line(std::chrono::steady_clock::now() + std::chrono::seconds(60));
        double elapsed = steady_ms() - start;
        if (!answer || !answer->starts_with("{\"ok\":")) die(cmd + " failed: " + answer.value_or("(no answer)"));
        return elapsed;
    }

    // The figures of kCalls calls after one that warms up.
    Figures figures(const std::string& cmd, const std::function<Json(int)>& args_of_call) {
        time_call(cmd, args_of_call(-1));
        std::vector<double> samples;
        for (int i = 0; i < kCalls; ++i) samples.push_back(time_call(cmd, args_of_call(i)));
        return figures_of(samples);
    }

private:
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) die("usage: storage-bench VANTREL_INVOKE");
    char pattern[] = "/tmp/vantrel-storage-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) die("cannot make a temporary folder");
    const fs::path root = pattern;
    // Static, so that it goes at exit too, when a failed call ends the run.
    static const struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removed{root};
    fs::create_directory(root / "home");
    Invoker invoke(fs::absolute(argv[1]).string(), root / "home");

    Figures profiles_at_1000, profiles_at_10000;
    for (std::size_t count : kSizes) {
        const fs::path workspace = root / ("workspace-" + std::to_string(count));
        make_workspace(workspace, count);
        const std::string ws = workspace.string();
        const std::string files = with_commas(count) + " files";

        Figures list = invoke.figures("list_launches", [&](int) { return Json{{"workspace", ws}}; });
        std::string list_target;
        if (count == 1'000) list_target = target_text("median <= 2 ms", list.median <= kListTargetMs);
        print_row("list_launches, " + files, list, "ms", 3, list_target);

        Figures load = invoke.figures("load_launch", [&](int i) {
            std::size_t which = static_cast<std::size_t>(i + 1) * 7919 % count;
            return Json{{"workspace", ws}, {"name", numbered("launch-", which)}, {"shared", false}};
        });
        print_row("load_launch, one of " + files, load, "ms", 3);

        Figures profiles = invoke.figures("discover_profiles", [&](int) { return Json{{"workspace", ws}}; });
        print_row("discover_profiles, " + with_commas(count) + " folders", profiles, "ms", 3);
        if (count == 1'000) profiles_at_1000 = profiles;
        if (count == 10'000) profiles_at_10000 = profiles;
    }
    double growth = profiles_at_10000.median / profiles_at_1000.median;
    print_row("discover_profiles, 10,000 / 1,000 folders (medians)", {growth, growth, growth}, "x", 1,
              target_text("<= 15x", growth <= kProfilesGrowthTarget));

    const std::string save_ws = (root / "save-workspace").string();
    Json config = Json::parse(write_launch_config(sample_config()));
    Figures save = invoke.figures("save_launch", [&](int i) {
        config["memory"] = std::to_string(i + 2) + "g";  // a new text each time
        return Json{{"workspace", save_ws}, {"name", "default"}, {"shared", false}, {"config", config}};
    });
    print_row("save_launch (written, flushed to disk, renamed)", save, "ms", 3);

    return 0;
}
