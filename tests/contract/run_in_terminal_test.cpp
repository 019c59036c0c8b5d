// run_in_terminal through vantrel-invoke, with stand-in terminal programs.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "json/json.hpp"
#include "support/file_system.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/windows_command_decoders.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

const std::string kTool = VANTREL_INVOKE_PATH;

Json default_config() {
    return Json::parse(R"({"agent":"bash","agentArgs":"","yolo":false,"memory":"auto","cpus":"auto","gpu":"off",
        "embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],"hostAgentsConfig":"ro",
        "gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"",
        "brewPackages":"","snapPackages":"","env":[],"langs":[],"skipBuild":false,"noCacheVolumes":false,
        "cacheDirs":"node_modules","initScript":"","logKeep":10})");
}

}  // namespace

#ifndef _WIN32
// The terminal script of macOS and the Linux host; the Windows road follows.
namespace {

struct Fixture {
    TempDir dir;
    ProcessOptions options;
    fs::path launcher;
    Fixture() {
        fs::create_directories(dir / "tmp");
        launcher = dir / "vantrel.sh";
        install_recording_stand_in(launcher);
        install_script_terminal(dir / "bin" / "x-terminal-emulator");
        options.env["PATH"] = (dir / "bin").string() + ":/usr/bin:/bin";
        options.env["TMPDIR"] = (dir / "tmp").string();
        options.env["XDG_RUNTIME_DIR"] = std::nullopt;
        options.cwd = dir.str();
    }
    std::string run(const Json& args) {
        auto lines = invoke_lines(kTool, {Json{{"cmd", "run_in_terminal"}, {"args", args}}.dump()}, options);
        return lines.empty() ? "" : lines[0];
    }
    std::optional<std::vector<std::string>> recorded() { return recorded_arguments(launcher); }
};

}  // namespace

TEST(RunInTerminal, EveryWordReachesTheLauncherByteForByte) {
    Fixture f;
    Json config = default_config();
    config["agent"] = "claude";
    config["yolo"] = true;
    config["agentArgs"] = "--model \"big one\" $HOME `id` \\x it's !";
    std::string workspace = (f.dir / "my work $PATH `id` \"q\" \\ ! it's\nline caf\xC3\xA9").string();
    // The terminal stand-in hands the script's path to `sh -c`, and the
    // program runs in the folder where the name would touch its files.
    const std::string name = "me $(touch pwned) `touch pwned2`";
    std::string answer = f.run({{"scriptPath", f.launcher.string()},
                                {"workspace", workspace},
                                {"launchName", name},
                                {"config", config},
                                {"rebuild", true}});
    EXPECT_EQ(answer, R"({"ok":null})");
    EXPECT_EQ(f.recorded(),
              (std::vector<std::string>{"--path", workspace, "--launch", name, "--rebuild", "claude-yolo", "--",
                                        "--model", "big one", "$HOME", "`id`", "\\x", "it's", "!"}));
    EXPECT_FALSE(fs::exists(f.dir / "pwned"));
    EXPECT_FALSE(fs::exists(f.dir / "pwned2"));
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));
}

TEST(RunInTerminal, ATemporaryFolderThatIsNotUtf8IsUsedAsItIs) {
    Fixture f;
    fs::path folder = f.dir / "t\xFF\xFE";
    fs::create_directory(folder);
    f.options.env["TMPDIR"] = folder.string();
    std::string answer = f.run({{"scriptPath", f.launcher.string()},
                                {"workspace", "/w"},
                                {"launchName", "x"},
                                {"config", default_config()},
                                {"rebuild", false}});
    EXPECT_EQ(answer, R"({"ok":null})");
    EXPECT_EQ(f.recorded(), (std::vector<std::string>{"--path", "/w", "--launch", "x"}));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(RunInTerminal, AnswersErrorsWithTheExactTexts) {
    Fixture f;
    Json args = {{"scriptPath", f.launcher.string()},
                 {"workspace", "/w"},
                 {"launchName", "a/b"},
                 {"config", default_config()},
                 {"rebuild", false}};
    EXPECT_EQ(f.run(args), R"({"error":"Launch name contains invalid characters"})");
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));

    args["launchName"] = "x";
    args["workspace"] = std::string("/tmp/w\0s", 8);
    EXPECT_EQ(f.run(args), R"({"error":"nul byte found in provided data"})");
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));

    // Errors name what is missing or refused.
    args["workspace"] = "/w";
    const std::string missing = (f.dir / "missing").string();
    f.options.env["TMPDIR"] = missing;
    EXPECT_EQ(f.run(args), R"({"error":"Temporary folder )" + missing + R"( does not exist"})");
    const fs::path shared = f.dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    f.options.env["TMPDIR"] = shared.string();
    EXPECT_EQ(f.run(args), R"({"error":"Temporary folder )" + shared.string() + R"( can be written by other users"})");
    EXPECT_TRUE(fs::is_empty(shared));

    // No terminal program: the start error, and the script is gone again.
    f.options.env["TMPDIR"] = (f.dir / "tmp").string();
    f.options.env["PATH"] = (f.dir / "nothing-here").string();
    EXPECT_EQ(f.run(args), R"({"error":"x-terminal-emulator was not found on PATH"})");
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));

    f.options.env["PATH"] = (f.dir / "bin").string() + ":/usr/bin:/bin";
    args.erase("rebuild");
    EXPECT_EQ(
        f.run(args),
        R"({"error":"invalid args `rebuild` for command `run_in_terminal`: command run_in_terminal missing required key rebuild"})");
}

// The window's libraries leave descriptors open across exec; neither the
// terminal nor the launcher it runs may get them.
TEST(RunInTerminal, TheLauncherGetsOnlyTheThreeStandardStreams) {
    Fixture f;
    const fs::path launcher = install_stand_in(f.dir / "launcher", "vantrel", "fds descriptors");
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);  // inherited by vantrel-invoke, as the window's are
    std::string answer = f.run({{"scriptPath", launcher.string()},
                                {"workspace", "/w"},
                                {"launchName", "x"},
                                {"config", default_config()},
                                {"rebuild", false}});
    ::close(stray[0]);
    ::close(stray[1]);
    EXPECT_EQ(answer, R"({"ok":null})");
    ASSERT_TRUE(wait_for_file(f.dir / "launcher" / "descriptors", std::chrono::seconds(60)));
    EXPECT_EQ(read_file(f.dir / "launcher" / "descriptors"), "0\n1\n2\n");
    EXPECT_EQ(stand_in_arguments(f.dir / "launcher", "vantrel"),
              (std::vector<std::string>{"--path", "/w", "--launch", "x"}));
}

// Started inside a repository that holds an `rm`, with "." first in PATH:
// the script removes itself with the system's rm.
TEST(RunInTerminal, APlantedRmInTheRepositoryNeverRuns) {
    Fixture f;
    const fs::path repo = f.dir / "repo";
    install_stand_in(repo, "rm");
    f.options.cwd = repo.string();
    f.options.env["PATH"] = ".:" + (f.dir / "bin").string() + ":/usr/bin:/bin";
    EXPECT_EQ(f.run({{"scriptPath", f.launcher.string()},
                     {"workspace", "/w"},
                     {"launchName", "x"},
                     {"config", default_config()},
                     {"rebuild", false}}),
              R"({"ok":null})");
    EXPECT_EQ(f.recorded(), (std::vector<std::string>{"--path", "/w", "--launch", "x"}));
    EXPECT_FALSE(stand_in_record(repo, "rm"));
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));
}
#endif

#ifdef _WIN32
namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::string>;

// The Windows terminal road, end to end: vantrel-invoke asks the system's
// where.exe for Windows Terminal, then starts wt.exe, or the system's
// cmd.exe whose start command opens the system's powershell.exe. The copies
// of where.exe and powershell.exe in the wine prefix's system folder are
// stand-ins (installed by the wine fixture); with VANTREL_STAND_IN_FOLDER
// they read their acts from, and record into, this road's own folder.
struct WindowsRoad {
    TempDir dir;
    const fs::path bin = dir / "bin";
    ProcessOptions options;
    explicit WindowsRoad(bool windows_terminal) {
        // where.exe answers as Windows' does: found in its current folder
        // or in PATH.
        write_file(bin / "where.act", "where");
        if (windows_terminal) install_stand_in(bin, "wt");
        options.env["PATH"] = u8string(bin) + ";C:\\windows\\system32;C:\\windows";
        options.env["VANTREL_STAND_IN_FOLDER"] = u8string(bin);
    }
    std::string run(const Json& args) {
        auto lines = invoke_lines(kTool, {Json{{"cmd", "run_in_terminal"}, {"args", args}}.dump()}, options);
        return lines.empty() ? "" : lines[0];
    }
    std::optional<StandInRecord> record(const char* name) { return stand_in_record(bin, name, 60s); }
    // Runs the launch below, which must be answered null, and waits for the
    // record of the program that should receive it.
    std::optional<StandInRecord> launch_reaching(const char* name);
};

std::string system_folder() {
    wchar_t buffer[MAX_PATH + 1];
    UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    return u8string(fs::path(std::wstring(buffer, length)));
}

bool same_path(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(u8path(a), u8path(b), error);
}

const std::string kScript = "C:\\Launcher Folder\\vantrel.ps1";

// Words that cmd.exe or Windows Terminal would read for themselves, as the
// workspace, the launch name and agent arguments.
const std::string kWorkspace = "C:\\My Work & \"co\" | more\\";
const std::string kLaunchName = "it's (1); a^b <x> !y!";
const std::string kAgentArgs = "a&b \"c d\" e|f g<h i>j ^k (l) m;n !PATH! o\\p\\";

Json launch_args() {
    Json config = default_config();
    config["agent"] = "claude";
    config["agentArgs"] = kAgentArgs;
    return {{"scriptPath", kScript},
            {"workspace", kWorkspace},
            {"launchName", kLaunchName},
            {"config", config},
            {"rebuild", true}};
}

const Words kPowerShellWords = {"-NoExit",   "-File",  kScript, "--path", kWorkspace, "--launch", kLaunchName,
                                "--rebuild", "claude", "--",    "a&b",    "c d",      "e|f",      "g<h",
                                "i>j",       "^k",     "(l)",   "m;n",    "!PATH!",   "o\\p\\"};

std::optional<StandInRecord> WindowsRoad::launch_reaching(const char* name) {
    EXPECT_EQ(run(launch_args()), R"({"ok":null})");
    return record(name);
}

}  // namespace

TEST(RunInTerminal, WindowsTerminalOpensATabRunningPowerShellWithEveryWord) {
    WindowsRoad road(true);
    auto wt = road.launch_reaching("wt");
    ASSERT_TRUE(wt);
    auto where = road.record("where");
    ASSERT_TRUE(where);
    EXPECT_EQ(Words(where->argv.begin() + 1, where->argv.end()), Words{"wt.exe"});
    // The system's where.exe, run in the system folder.
    EXPECT_TRUE(same_path(where->self, system_folder() + "\\where.exe")) << where->self;
    EXPECT_TRUE(same_path(where->cwd, system_folder())) << where->cwd;
    // What Windows Terminal makes of its command line: the tab's title and
    // the words of the command it runs.
    auto decoded = decode_windows_terminal_command_line(wt->command_line);
    ASSERT_TRUE(decoded.ok) << decoded.error << "\n" << wt->command_line;
    EXPECT_EQ(decoded.title, "Vantrel: " + kLaunchName);
    Words expected = {"powershell"};
    expected.insert(expected.end(), kPowerShellWords.begin(), kPowerShellWords.end());
    EXPECT_EQ(decoded.argv, expected);
    EXPECT_FALSE(stand_in_record(road.bin, "powershell"));
}

TEST(RunInTerminal, WithoutWindowsTerminalCmdOpensPowerShellWithEveryWord) {
    WindowsRoad road(false);
    auto powershell = road.launch_reaching("powershell");
    ASSERT_TRUE(powershell);
    EXPECT_EQ(Words(powershell->argv.begin() + 1, powershell->argv.end()), kPowerShellWords)
        << powershell->command_line;
    EXPECT_TRUE(same_path(powershell->self, system_folder() + "\\WindowsPowerShell\\v1.0\\powershell.exe"))
        << powershell->self;
    EXPECT_FALSE(stand_in_record(road.bin, "wt"));
}

// Started inside a repository that holds where.exe, wt.exe and
// powershell.exe, with no Windows Terminal installed: cmd.exe's start and
// where both look in the current folder first, so none of them may be
// started by name, nor where run there.
TEST(RunInTerminal, ProgramsPlantedInTheCurrentFolderNeverRun) {
    WindowsRoad road(false);
    const fs::path repo = road.dir / "repo";
    for (const char* name : {"where", "wt", "powershell", "cmd"}) install_stand_in(repo, name);
    road.options.cwd = u8string(repo);
    auto powershell = road.launch_reaching("powershell");
    ASSERT_TRUE(powershell);
    EXPECT_EQ(Words(powershell->argv.begin() + 1, powershell->argv.end()), kPowerShellWords);
    EXPECT_TRUE(same_path(powershell->self, system_folder() + "\\WindowsPowerShell\\v1.0\\powershell.exe"))
        << powershell->self;
    auto where = road.record("where");
    ASSERT_TRUE(where);
    EXPECT_TRUE(same_path(where->cwd, system_folder())) << where->cwd;
    for (const char* name : {"where", "powershell"}) {
        auto ran = stand_in_record(road.bin, name);
        ASSERT_TRUE(ran) << name;
        EXPECT_FALSE(same_path(u8string(u8path(ran->self).parent_path()), u8string(repo))) << ran->self;
    }
    EXPECT_FALSE(stand_in_record(road.bin, "wt"));
    EXPECT_FALSE(stand_in_record(road.bin, "cmd"));
}

// cmd.exe cuts a longer line short: nothing opened and nothing was said.
TEST(RunInTerminal, ACmdLineLongerThanCmdTakesIsRefusedWithAClearError) {
    WindowsRoad road(false);
    Json args = launch_args();
    args["config"]["agentArgs"] = std::string(8200, 'a');
    const std::string answer = road.run(args);
    EXPECT_TRUE(answer.starts_with(R"({"error":"The launch command is too long for cmd.exe: )")) << answer;
    EXPECT_TRUE(answer.ends_with(R"( characters, the limit is 8191"})")) << answer;
    EXPECT_FALSE(stand_in_record(road.bin, "powershell"));
    // Windows Terminal takes it.
    install_stand_in(road.bin, "wt");
    EXPECT_EQ(road.run(args), R"({"ok":null})");
    EXPECT_TRUE(road.record("wt"));
}

TEST(RunInTerminal, PercentSignsReachPowerShellLiterallyThroughCmd) {
    if (running_under_wine())
        GTEST_SKIP() << "wine's cmd.exe expands %^NAME%, where Windows' cmd.exe expands percent references before "
                        "it removes carets and so leaves it as it is; the command-line decoders prove this case";
    WindowsRoad road(false);
    const std::string script = "C:\\L\\vantrel.ps1";
    Json config = default_config();
    config["agentArgs"] = "%PATH% %PATH:a=b% 100% %~0 %";
    EXPECT_EQ(road.run({{"scriptPath", script},
                        {"workspace", "%USERNAME%"},
                        {"launchName", "%"},
                        {"config", config},
                        {"rebuild", false}}),
              R"({"ok":null})");
    auto powershell = road.record("powershell");
    ASSERT_TRUE(powershell);
    EXPECT_EQ(Words(powershell->argv.begin() + 1, powershell->argv.end()),
              (Words{"-NoExit", "-File", script, "--path", "%USERNAME%", "--launch", "%", "--", "%PATH%", "%PATH:a=b%",
                     "100%", "%~0", "%"}));
}

TEST(RunInTerminal, AWindowsTerminalThatCannotStartIsNamed) {
    WindowsRoad road(true);
    // where.exe finds it in PATH; then it is gone.
    write_file(road.bin / "where.act", "exit 0");
    fs::remove(road.bin / "wt.exe");
    EXPECT_EQ(road.run(launch_args()), R"({"error":"wt.exe was not found on PATH"})");
    EXPECT_FALSE(stand_in_record(road.bin, "powershell"));
}
#endif
