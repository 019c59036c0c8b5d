// Show Command's text from vantrel-invoke, pasted into this platform's shell:
// a real bash here, PowerShell's reading rules in the Windows build.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "support/shell_paste.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

namespace {

// Path of the built tool, set by the build; every test runs it as a separate process.
const std::string kTool = VANTREL_INVOKE_PATH;

// A complete config as the tool reads it. Only the agent, yolo and agentArgs vary between rows,
// and the fixed langs give the words "--langs go,java".
Json config_with(const std::string& agent, bool yolo, const std::string& agent_args) {
    Json config = Json::parse(R"({"agent":"bash","agentArgs":"","yolo":false,"memory":"auto","cpus":"auto",
        "gpu":"off","embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],
        "hostAgentsConfig":"ro","gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,
        "aptPackages":"","brewPackages":"","snapPackages":"","env":[],"langs":["go","java"],"skipBuild":false,
        "noCacheVolumes":false,"cacheDirs":"node_modules","initScript":"","logKeep":10})");
    config["agent"] = agent;
    config["yolo"] = yolo;
    config["agentArgs"] = agent_args;
    return config;
}

// With yolo set, the expected agent word is the agent with "-yolo" appended, as "claude" becomes
// "claude-yolo".
struct Row {
    std::string workspace;
    std::string name;
    std::string agent;
    bool yolo;
    std::string agent_args;
    Words agent_words;  // the agent word, "--" and the split arguments
};

// The first row fills each text field with shell syntax that would run a command, redirect, expand
// or glob if it reached the shell unquoted. The second mixes line breaks, tabs, control and escape
// bytes, and multi-byte UTF-8. The third is a plain case whose exact text is checked after the
// loop.
const std::vector<Row> kRows = {
    {"/w $HOME `id` it's",
     "dev`touch pwned`",
     "claude$(touch pwned)",
     false,
     "--model \"big one\" ;touch pwned |x &y $(id) !! ~ #c {a,b} *?[] 'q' >out",
     {"claude$(touch pwned)", "--", "--model", "big one", ";touch", "pwned", "|x", "&y", "$(id)", "!!", "~", "#c",
      "{a,b}", "*?[]", "'q'", ">out"}},
    {"line\nbreak\ttab\r",
     "it's \xE2\x80\x98q\xE2\x80\x99 \xE2\x80\x9C"
     "d\xE2\x80\x9D \xE2\x80\x93x",
     "x\x1b[201~y\x03",
     true,
     "\"it's here\" \xE2\x80\x99\xE2\x80\x99 \xE2\x80\x93x $HOME \xC2\x85",
     {"x\x1b[201~y\x03-yolo", "--", "it's here", "\xE2\x80\x99\xE2\x80\x99", "\xE2\x80\x93x", "$HOME", "\xC2\x85"}},
    {"/home/me/My Work", "default", "claude", true, "--model \"big one\"", {"claude-yolo", "--", "--model", "big one"}},
};

// Sends one build_command_line request and returns the displayed text. Anything other than one
// answer line gives "", and an error answer comes back prefixed so a failed comparison shows it.
std::string show_command(const std::string& script, const Row& row, const ProcessOptions& options) {
    Json args = {{"scriptPath", script},
                 {"workspace", row.workspace},
                 {"launchName", row.name},
                 {"config", config_with(row.agent, row.yolo, row.agent_args)}};
    auto lines = invoke_lines(kTool, {invoke_request("build_command_line", args)}, options);
    if (lines.size() != 1) return "";
    Json answer = Json::parse(lines[0]);
    return answer.contains("ok") ? answer["ok"].get<std::string>() : "error: " + lines[0];
}

// The launcher must see --path, --launch and --langs before the agent words, in this order.
Words launcher_words(const Row& row) {
    Words words = {"--path", row.workspace, "--launch", row.name, "--langs", "go,java"};
    words.insert(words.end(), row.agent_words.begin(), row.agent_words.end());
    return words;
}

}  // namespace

#ifndef _WIN32
TEST(CommandLinePaste, BashGivesTheLauncherExactlyItsWordsAndRunsNothingElse) {
    TempDir dir;
    ProcessOptions options;
    options.cwd = dir.str();
    // The launcher's own folder holds a space, $HOME and backticks, so the quoting of the script
    // path is checked too.
    const fs::path launcher = dir / "my tools $HOME `touch pwned`" / "vantrel.sh";
    fs::create_directories(launcher.parent_path());
    install_recording_stand_in(launcher);
    const fs::path record = launcher.string() + ".out";
    for (const Row& row : kRows) {
        // Removing the record first keeps a row from passing on the arguments recorded for the row
        // before.
        fs::remove(record);
        std::string line = show_command(launcher.string(), row, options);
        // bash runs the pasted line from dir, so an escaped command or redirection would leave
        // "pwned" or "out" there.
        ProcessResult bash = paste_into_bash(line, dir.path());
        EXPECT_EQ(bash.exit_code, 0) << bash.err;
        EXPECT_EQ(recorded_arguments(launcher), launcher_words(row)) << line;
    }
    // Words without special characters stay bare, and only those with spaces are double-quoted.
    EXPECT_EQ(show_command("/opt/vantrel.sh", kRows.back(), options),
              "/opt/vantrel.sh --path \"/home/me/My Work\" --launch default --langs go,java claude-yolo -- --model "
              "\"big one\"");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "out"));
}
#else
TEST(CommandLinePaste, PowerShellGivesTheLauncherExactlyItsWords) {
    TempDir dir;
    ProcessOptions options;
    options.cwd = dir.str();
    // Script paths holding a space, "$env:" and a single quote.
    for (const std::string script : {"C:\\L\\vantrel.ps1", "C:\\My Tools $env:x\\it's\\vantrel.ps1"}) {
        for (const Row& row : kRows) {
            std::string line = show_command(script, row, options);
            PastedLine read = read_powershell_line(line);
            EXPECT_TRUE(read.ok) << read.error << ": " << line;
            Words expected = launcher_words(row);
            // The PowerShell reading yields the script path as the first word.
            expected.insert(expected.begin(), script);
            EXPECT_EQ(read.words, expected) << line;
        }
    }
    // Unlike the bash text, the comma word is single-quoted here.
    EXPECT_EQ(
        show_command("C:\\L\\vantrel.ps1", kRows.back(), options),
        "C:\\L\\vantrel.ps1 --path \"/home/me/My Work\" --launch default --langs 'go,java' claude-yolo -- --model "
        "\"big one\"");
}
#endif
