// run_clean and check_docker_status through vantrel-invoke, with stand-ins
// for bash (the launcher's interpreter) and docker on PATH: children that
// leave something running behind them, or print without end.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "json/json.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kTool = VANTREL_INVOKE_PATH;

// One call through vantrel-invoke, and the decoded answer line.
struct Call {
    TempDir bin;
    ProcessOptions options;
    Call() { options.env["PATH"] = bin.str(); }
    Json answer(const std::string& cmd, const Json& args = Json::object()) {
        auto lines = invoke_lines(kTool, {invoke_request(cmd, args)}, options);
        return lines.size() == 1 ? Json::parse(lines[0]) : Json();
    }
    Json clean() { return answer("run_clean", {{"scriptPath", u8string(bin / "vantrel.sh")}, {"global", false}}); }
    // Ends the process whose id a stand-in recorded, if it still runs.
    void end_recorded(const std::string& file) {
        if (!wait_for_file(bin / file, 0ms)) return;
        const std::string id = read_file(bin / file);
#ifdef _WIN32
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::stoul(id)))) {
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
#else
        ::kill(std::stoi(id), SIGKILL);
#endif
    }
};

// Runs the call on its own thread; nullopt when no answer came in time.
std::optional<Json> answered_within(std::chrono::seconds limit, std::function<Json()> call) {
    auto answer = std::async(std::launch::async, std::move(call));
    if (answer.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return answer.get();
}

}  // namespace

// A launcher whose --clean leaves `sleep 120 &` running, and a docker that
// exits 0 but leaves a child of its own: both are done when they exit.
TEST(ProcessCommands, AnswerOnceTheChildHasExitedWhateverItLeftRunning) {
    Call call;
    install_stand_in(call.bin.path(), "lingering", "pid lingering-pid\nsleep 120000");
    install_stand_in(call.bin.path(), "bash", "out cleared\\n\nspawn lingering\nexit 0");
    install_stand_in(call.bin.path(), "docker", "out 27.1.0\\n\nspawn lingering\nexit 0");
    install_stand_in(call.bin.path(), "podman", "out 4.9.3\\n");
    struct Case {
        const char* name;
        std::function<Json()> call;
        Json expected;
    };
    for (const Case& c : std::vector<Case>{
             {"run_clean", [&] { return call.clean(); }, Json{{"ok", "cleared\n"}}},
             // Not podman: docker answered, though something of it still runs.
             {"check_docker_status", [&] { return call.answer("check_docker_status"); },
              Json{{"ok", {{"running", true}, {"engine", "docker"}, {"version", "27.1.0"}}}}},
         }) {
        // Far sooner than the 120 s the child left behind lives, or the
        // probe's 10 s limit; roomy for a loaded machine.
        auto answer = answered_within(60s, c.call);
        call.end_recorded("lingering-pid");
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(*answer, c.expected) << c.name;
    }
}

// 10 MB of clean output reached the page whole and took seconds to show; now
// the answer keeps both ends and says what it left out. The engine's
// version text has the same bound.
TEST(ProcessCommands, CapturedOutputIsBoundedWithTheCountOfWhatWasLeftOut) {
    Call call;
    constexpr std::size_t kPrinted = 10'000'000;
    install_stand_in(call.bin.path(), "bash", "fill out " + std::to_string(kPrinted) + "\nerr done\\n");
    install_stand_in(call.bin.path(), "docker", "fill out 3000000");
    const std::size_t kept = 512 * 1024;

    Json clean = call.clean();
    ASSERT_TRUE(clean.contains("ok")) << clean.dump().substr(0, 200);
    const std::string text = clean["ok"].get<std::string>();
    const std::string marker = "[... " + std::to_string(kPrinted - 2 * kept) + " bytes left out ...]\n";
    EXPECT_EQ(text.size(), 2 * kept + marker.size() + std::string("done\n").size());
    EXPECT_NE(text.find("\n" + marker), std::string::npos);
    EXPECT_TRUE(text.starts_with("0123456789abcdef"));
    EXPECT_TRUE(text.ends_with("+\ndone\n"));

    Json status = call.answer("check_docker_status");
    ASSERT_TRUE(status.contains("ok"));
    EXPECT_EQ(status["ok"]["engine"], "docker");
    const std::string version = status["ok"]["version"].get<std::string>();
    EXPECT_LE(version.size(), 2 * kept + 64);
    EXPECT_NE(version.find("[... " + std::to_string(3000000 - 2 * kept) + " bytes left out ...]"), std::string::npos);
}

TEST(ProcessCommands, ErrorsNameTheMissingInterpreter) {
    Call call;
    const Json no_bash = {{"error", "bash was not found on PATH"}};
    const Json no_powershell = {{"error", "powershell was not found on PATH"}};
    EXPECT_EQ(call.clean(), no_bash);
    EXPECT_EQ(call.answer("run_clean", {{"scriptPath", "C:\\L\\vantrel.ps1"}, {"global", true}}), no_powershell);
}
