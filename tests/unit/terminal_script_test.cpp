#include "macos/terminal_script.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "macos/system_script_host.hpp"
#include "platform/terminal_support.hpp"
#include "support/environment.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// Words that bash would expand, split or run if they were not quoted.
const std::vector<std::string> kHostileWords = {
    "", "plain", "with space", "$HOME", "${PATH}", "`id`", "$(id)", "\"dq\"", "back\\slash", "bang!", "it's",
    "''", "line\nfeed", "tab\tx", "caf\xC3\xA9", "*", "~", "; rm -rf /", "a|b&c>d<e", "-e", "--",
};

// A stand-in launcher that writes each argument it receives, NUL-terminated,
// under a temporary name renamed when complete.
fs::path make_recording_launcher(const TempDir& dir) {
    fs::path launcher = dir / "launcher.sh";
    write_file(launcher, "#!/bin/bash\nout=\"$(dirname \"$0\")/args.out\"\n"
                         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    fs::permissions(launcher, static_cast<fs::perms>(0755));
    return launcher;
}

std::vector<std::string> recorded_args(const TempDir& dir) {
    return split_nul_terminated(read_file(dir / "args.out"));
}

struct FakeHost : ScriptTerminalHost {
    std::optional<std::string> tmpdir = "/tmp/x";
    bool iterm = false;
    Status write_result = ok_status();
    std::vector<std::string> written;
    std::vector<std::vector<std::string>> started;
    std::optional<std::string> environment(const char*) override { return tmpdir; }
    std::optional<std::string> system_user_temporary_folder() override { return std::nullopt; }
    bool exists(const std::string&) override { return iterm; }
    Status write_executable_script(const std::string& path, std::string_view) override {
        written.push_back(path);
        return write_result;
    }
    Status start_detached(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return ok_status();
    }
};

}  // namespace

TEST(TerminalScript, QuotesEveryWordForBash) {
    EXPECT_EQ(quote_shell_word(""), "''");
    EXPECT_EQ(quote_shell_word("plain"), "'plain'");
    EXPECT_EQ(quote_shell_word("it's"), "'it'\\''s'");
    EXPECT_EQ(quote_shell_word("$x `y` \"z\" \\ !"), "'$x `y` \"z\" \\ !'");
}

TEST(TerminalScript, PlacesTheScriptInTheTemporaryFolder) {
    EXPECT_EQ(terminal_temporary_folder(std::string("/var/t/"), std::string("/sys/")), "/var/t/");
    EXPECT_EQ(terminal_temporary_folder(std::string(""), std::string("/sys/")), "/sys/");
    EXPECT_EQ(terminal_temporary_folder(std::nullopt, std::nullopt), "/tmp");
    EXPECT_EQ(terminal_temporary_folder(std::string(""), std::nullopt), "/tmp");
    EXPECT_EQ(terminal_script_path("/var/t/", "default"), "/var/t/vantrel-default.command");
    EXPECT_EQ(terminal_script_path("/tmp", "default"), "/tmp/vantrel-default.command");
    EXPECT_EQ(terminal_script_path("/tmp", ""), "/tmp/vantrel-.command");
}

TEST(TerminalScript, WritesThreeLines) {
    EXPECT_EQ(terminal_script_text("/tmp/vantrel-it's.command", "/opt/v/vantrel.sh",
                                   {"--path", "/w s", "--launch", "it's"}),
              "#!/bin/bash\n"
              "rm -f '/tmp/vantrel-it'\\''s.command'\n"
              "exec '/opt/v/vantrel.sh' '--path' '/w s' '--launch' 'it'\\''s'\n");
}

TEST(TerminalScript, OpensWithTheRightProgram) {
    EXPECT_EQ(script_opener_command(ScriptOpener::macos_open, true, "/t/s"),
              (std::vector<std::string>{"open", "-a", "iTerm", "/t/s"}));
    EXPECT_EQ(script_opener_command(ScriptOpener::macos_open, false, "/t/s"),
              (std::vector<std::string>{"open", "-a", "Terminal", "/t/s"}));
    EXPECT_EQ(script_opener_command(ScriptOpener::x_terminal_emulator, true, "/t/s"),
              (std::vector<std::string>{"x-terminal-emulator", "-e", "/t/s"}));
}

TEST(TerminalScript, ChecksTheNameAndStopsAtTheFirstFailure) {
    for (std::string bad : {std::string("a/b"), std::string("/"), std::string("nul\0x", 5)}) {
        FakeHost host;
        EXPECT_EQ(open_in_script_terminal("/l.sh", bad, {}, host).error(), "Launch name contains invalid characters");
        EXPECT_TRUE(host.written.empty());
        EXPECT_TRUE(host.started.empty());
    }
    FakeHost failing;
    failing.write_result = fail("No such file or directory");
    EXPECT_EQ(open_in_script_terminal("/l.sh", "x", {}, failing).error(), "No such file or directory");
    EXPECT_TRUE(failing.started.empty());

    FakeHost mac;
    mac.iterm = true;
    ASSERT_TRUE(open_in_script_terminal("/l.sh", "", {}, mac, ScriptOpener::macos_open).ok());
    EXPECT_EQ(mac.written, std::vector<std::string>{"/tmp/x/vantrel-.command"});
    EXPECT_EQ(mac.started, (std::vector<std::vector<std::string>>{{"open", "-a", "iTerm", "/tmp/x/vantrel-.command"}}));
}

TEST(TerminalScript, RealScriptPassesEveryByteAndRemovesItself) {
    TempDir dir;
    fs::path launcher = make_recording_launcher(dir);
    std::vector<std::string> args = kHostileWords;
    args.push_back("not utf-8 \xFF\xFE");
    // A folder whose name is not UTF-8 either: the bytes go through unchanged.
    fs::path folder = dir / "tmp \xFF it's";
    fs::create_directory(folder);
    std::string script = terminal_script_path(folder.string(), "it's $x");
    ASSERT_TRUE(platform::write_executable_script(script, terminal_script_text(script, launcher.string(), args)).ok());
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, static_cast<fs::perms>(0755));

    ProcessResult run = run_process({"bash", script});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(recorded_args(dir), args);
    EXPECT_FALSE(fs::exists(script));
}

TEST(TerminalScript, RewritesAnEarlierScriptWithMode0755) {
    TempDir dir;
    fs::path script = dir / "vantrel-x.command";
    write_file(script, std::string(4096, 'x'));
    fs::permissions(script, static_cast<fs::perms>(0600));
    ASSERT_TRUE(platform::write_executable_script(script.string(), "#!/bin/bash\n").ok());
    EXPECT_EQ(read_file(script), "#!/bin/bash\n");
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
    EXPECT_EQ(platform::write_executable_script((dir / "missing" / "s").string(), "x").error(),
              "No such file or directory");
}

TEST(TerminalScript, OpensTheScriptThroughTheSystemHost) {
    TempDir dir;
    fs::path launcher = make_recording_launcher(dir);
    fs::create_directory(dir / "bin");
    fs::create_directory(dir / "tmp");
    // Stand-ins for the terminal programs: run the script, and record what `open` got.
    write_file(dir / "bin" / "x-terminal-emulator", "#!/bin/sh\n[ \"$1\" = -e ] && exec bash \"$2\"\n");
    write_file(dir / "bin" / "open", "#!/bin/sh\nout=\"$(dirname \"$0\")/open.out\"\n"
                                     "printf '%s\\n' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    fs::permissions(dir / "bin" / "x-terminal-emulator", static_cast<fs::perms>(0755));
    fs::permissions(dir / "bin" / "open", static_cast<fs::perms>(0755));

    std::optional<ScopedEnv> path(std::in_place, "PATH", path_variable_with((dir / "bin").string()));
    ScopedEnv tmp("TMPDIR", (dir / "tmp").string());

    std::vector<std::string> args = {"--path", "/w $HOME", "--launch", "x"};
    Status status = open_in_script_terminal(launcher.string(), "x", args, system_script_terminal_host());
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error());
    wait_for_file(dir / "args.out", std::chrono::seconds(30));
    EXPECT_EQ(recorded_args(dir), args);

    std::string script = (dir / "tmp" / "vantrel-x.command").string();
    status = open_in_script_terminal(launcher.string(), "x", args, system_script_terminal_host(),
                                     ScriptOpener::macos_open, (dir / "no-iterm").string());
    EXPECT_TRUE(status.ok());
    wait_for_file(dir / "bin" / "open.out", std::chrono::seconds(30));
    EXPECT_EQ(read_file(dir / "bin" / "open.out"), "-a\nTerminal\n" + script + "\n");

    path.emplace("PATH", "/nonexistent");
    status = open_in_script_terminal(launcher.string(), "x", args, system_script_terminal_host());
    EXPECT_EQ(status.ok() ? "" : status.error(), "No such file or directory");
}
