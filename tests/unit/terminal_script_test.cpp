#include "script_terminal/terminal_script.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/script_terminal_host.hpp"
#include "platform/terminal_support.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// Words that bash would expand, split or run if they were not quoted.
const std::vector<std::string> kHostileWords = {
    "",          "plain", "with space", "$HOME",      "${PATH}", "`id`",        "$(id)", "\"dq\"", "back\\slash",
    "bang!",     "it's",  "''",         "line\nfeed", "tab\tx",  "caf\xC3\xA9", "*",     "~",      "; rm -rf /",
    "a|b&c>d<e", "-e",    "--",
};

fs::perms mode_of(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

struct FakeHost : platform::ScriptTerminalHost {
    std::optional<std::string> tmpdir = "/tmp/x";
    bool iterm = false;
    int runs = 0;
    std::optional<std::string> create_error;
    Status start_result = ok_status();
    std::vector<std::string> created;
    std::vector<std::string> removed;
    std::vector<std::vector<std::string>> started;
    std::function<void()> after_failure;
    std::optional<std::string> environment(const char*) override { return tmpdir; }
    std::optional<std::string> system_user_temporary_folder() override { return std::nullopt; }
    bool exists(const std::string&) override { return iterm; }
    std::string unique_name_part() override { return "u" + std::to_string(++runs); }
    Result<platform::CreatedFile> create_executable_script(const std::string& path, std::string_view) override {
        if (create_error) return fail(*create_error);
        created.push_back(path);
        return platform::CreatedFile{path, nullptr};
    }
    void remove_created_file(const platform::CreatedFile& file) override { removed.push_back(file.path); }
    Status start_detached(const std::vector<std::string>& argv, std::function<void()> on_failure) override {
        started.push_back(argv);
        after_failure = std::move(on_failure);
        return start_result;
    }
};

// The system host with a name part chosen by the test, so that it can plant
// something at the very path a run will use.
struct ForeseeableHost : platform::ScriptTerminalHost {
    platform::ScriptTerminalHost& system = platform::system_script_terminal_host();
    std::optional<std::string> environment(const char* name) override { return system.environment(name); }
    std::optional<std::string> system_user_temporary_folder() override { return std::nullopt; }
    bool exists(const std::string& path) override { return system.exists(path); }
    std::string unique_name_part() override { return "foreseen"; }
    Result<platform::CreatedFile> create_executable_script(const std::string& path, std::string_view text) override {
        return system.create_executable_script(path, text);
    }
    void remove_created_file(const platform::CreatedFile& file) override { system.remove_created_file(file); }
    Status start_detached(const std::vector<std::string>& argv, std::function<void()> on_failure) override {
        return system.start_detached(argv, std::move(on_failure));
    }
};

std::string error_of(const Status& status) { return status.ok() ? "" : status.error(); }

// A run through the system host: a recording launcher, and TMPDIR set to a
// folder of the test's own.
struct SystemRun {
    TempDir dir;
    fs::path launcher = dir / "launcher.sh";
    fs::path tmp = dir / "tmp";
    ScopedEnv tmpdir{"TMPDIR", tmp.string()};
    SystemRun() {
        install_recording_stand_in(launcher);
        fs::create_directory(tmp);
    }
    std::string open(const std::string& name, const std::vector<std::string>& args,
                     ScriptOpener opener = host_script_opener) {
        return error_of(open_in_script_terminal(launcher.string(), name, args, platform::system_script_terminal_host(),
                                                opener, (dir / "no-iterm").string()));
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
    EXPECT_EQ(terminal_script_path("/var/t/", "default", "0f"), "/var/t/vantrel-default-0f.command");
    EXPECT_EQ(terminal_script_path("/tmp", "default", "0f"), "/tmp/vantrel-default-0f.command");
    EXPECT_EQ(terminal_script_path("/tmp", "", "0f"), "/tmp/vantrel--0f.command");
}

TEST(TerminalScript, TheFileNameCarriesNothingAShellReads) {
    struct Case {
        std::string name;
        std::string part;
    };
    for (const Case& c : std::vector<Case>{
             {"default", "default"},
             {"Build-2.x_Final", "Build-2.x_Final"},
             {"..", ".."},
             {"a$(touch X)", "a__touch_X_"},
             {"`id`;rm -rf ~", "_id__rm_-rf__"},
             {"it's \"q\" a|b&c>d<e*?[x]", "it_s__q__a_b_c_d_e___x_"},
             {"tab\tline\nfeed\\", "tab_line_feed_"},
             {"caf\xC3\xA9", "caf__"},
         }) {
        EXPECT_EQ(script_name_part(c.name), c.part) << c.name;
    }
}

TEST(TerminalScript, WritesThreeLines) {
    EXPECT_EQ(
        terminal_script_text("/tmp/vantrel-it's.command", "/opt/v/vantrel.sh", {"--path", "/w s", "--launch", "it's"}),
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

TEST(TerminalScript, RefusesBadWordsBeforeWritingAnything) {
    const std::string nul(1, '\0');
    struct Case {
        std::string launcher;
        std::string name;
        std::vector<std::string> args;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"/l.sh", "a/b", {}, "Launch name contains invalid characters"},
             {"/l.sh", "/", {}, "Launch name contains invalid characters"},
             {"/l.sh", "nul" + nul + "x", {}, "Launch name contains invalid characters"},
             {"/l.sh", "x", {"--path", "/tmp/w" + nul + "s"}, "nul byte found in provided data"},
             {"/l" + nul + ".sh", "x", {"--path", "/w"}, "nul byte found in provided data"},
         }) {
        FakeHost host;
        EXPECT_EQ(error_of(open_in_script_terminal(c.launcher, c.name, c.args, host)), c.error);
        EXPECT_TRUE(host.created.empty());
        EXPECT_TRUE(host.started.empty());
    }
}

TEST(TerminalScript, EveryRunWritesItsOwnScriptAndRemovesOneNoTerminalRuns) {
    FakeHost mac;
    mac.iterm = true;
    ASSERT_TRUE(open_in_script_terminal("/l.sh", "a$(touch X)", {}, mac, ScriptOpener::macos_open).ok());
    ASSERT_TRUE(open_in_script_terminal("/l.sh", "a$(touch X)", {}, mac, ScriptOpener::macos_open).ok());
    const std::vector<std::string> scripts = {"/tmp/x/vantrel-a__touch_X_-u1.command",
                                              "/tmp/x/vantrel-a__touch_X_-u2.command"};
    EXPECT_EQ(mac.created, scripts);
    EXPECT_EQ(mac.started, (std::vector<std::vector<std::string>>{{"open", "-a", "iTerm", scripts[0]},
                                                                  {"open", "-a", "iTerm", scripts[1]}}));
    EXPECT_TRUE(mac.removed.empty());
    // The opener ended with a failure: the script of that run goes.
    ASSERT_TRUE(mac.after_failure);
    mac.after_failure();
    EXPECT_EQ(mac.removed, std::vector<std::string>{scripts[1]});

    FakeHost no_opener;
    no_opener.start_result = fail("No such file or directory");
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, no_opener)), "No such file or directory");
    EXPECT_EQ(no_opener.removed, no_opener.created);

    FakeHost no_folder;
    no_folder.create_error = "No such file or directory";
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, no_folder)), "No such file or directory");
    EXPECT_TRUE(no_folder.started.empty());
}

TEST(TerminalScript, RealScriptPassesEveryByteAndRemovesItself) {
    TempDir dir;
    fs::path launcher = dir / "launcher.sh";
    install_recording_stand_in(launcher);
    std::vector<std::string> args = kHostileWords;
    args.push_back("not utf-8 \xFF\xFE");
    // A folder whose name is not UTF-8 either: the bytes go through unchanged.
    fs::path folder = dir / "tmp \xFF it's";
    fs::create_directory(folder);
    std::string script = terminal_script_path(folder.string(), "it's $x", platform::random_name_part());
    ASSERT_TRUE(platform::create_executable_script(script, terminal_script_text(script, launcher.string(), args)).ok());
    EXPECT_EQ(mode_of(script), static_cast<fs::perms>(0755));

    ProcessResult run = run_process({"bash", script});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(recorded_arguments(launcher), args);
    EXPECT_FALSE(fs::exists(script));
}

TEST(TerminalScript, CreatesOnlyANewFileAndNeverWritesThroughALink) {
    TempDir dir;
    const fs::path victim = dir / "victim";
    const std::string victim_text(4096, 'v');
    write_file(victim, victim_text);
    fs::permissions(victim, static_cast<fs::perms>(0600));
    fs::create_symlink(victim, dir / "link");
    fs::create_symlink(dir / "would-be-created", dir / "dangling");
    write_file(dir / "existing", "old");
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"link", "File exists"},
             {"dangling", "File exists"},
             {"existing", "File exists"},
             {"folder", "File exists"},
             {"missing/s", "No such file or directory"},
         }) {
        auto created = platform::create_executable_script((dir / c.name).string(), "#!/bin/bash\n");
        EXPECT_EQ(created.ok() ? "" : created.error(), c.error) << c.name;
    }
    EXPECT_EQ(read_file(victim), victim_text);
    EXPECT_EQ(mode_of(victim), static_cast<fs::perms>(0600));
    EXPECT_FALSE(fs::exists(dir / "would-be-created"));
    EXPECT_EQ(read_file(dir / "existing"), "old");

    // A new file gets 0755 whatever the creation mask.
    mode_t old_mask = ::umask(077);
    auto created = platform::create_executable_script((dir / "new").string(), "#!/bin/bash\n");
    ::umask(old_mask);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(read_file(dir / "new"), "#!/bin/bash\n");
    EXPECT_EQ(mode_of(dir / "new"), static_cast<fs::perms>(0755));
}

TEST(TerminalScript, RemovesOnlyTheVeryFileItCreated) {
    TempDir dir;
    const fs::path path = dir / "s";
    auto first = platform::create_executable_script(path.string(), "first");
    ASSERT_TRUE(first.ok());
    // The script removed itself and something else took its name.
    fs::remove(path);
    write_file(path, "someone else's");
    platform::remove_created_file(*first);
    EXPECT_EQ(read_file(path), "someone else's");
    fs::remove(path);
    fs::create_symlink(dir / "elsewhere", path);
    platform::remove_created_file(*first);
    EXPECT_TRUE(fs::is_symlink(path));
    fs::remove(path);

    auto second = platform::create_executable_script(path.string(), "second");
    ASSERT_TRUE(second.ok());
    platform::remove_created_file(*second);
    EXPECT_FALSE(fs::exists(path));
}

TEST(TerminalScript, AHostileLaunchNameRunsNothingEvenWhenTheTerminalUsesAShell) {
    SystemRun run;
    install_script_terminal(run.dir / "bin" / "x-terminal-emulator");
    ScopedEnv path("PATH", path_variable_with((run.dir / "bin").string()));
    // The terminal's shell runs in the program's current folder.
    ScopedCurrentFolder here(run.dir.path());

    const std::string name = "a$(touch pwned)`touch pwned2`";
    std::vector<std::string> args = {"--path", "/w $HOME", "--launch", name};
    ASSERT_EQ(run.open(name, args), "");
    EXPECT_EQ(recorded_arguments(run.launcher), args);
    EXPECT_FALSE(fs::exists(run.dir / "pwned"));
    EXPECT_FALSE(fs::exists(run.dir / "pwned2"));
    // The script removed itself before the launcher ran.
    EXPECT_TRUE(fs::is_empty(run.tmp));
}

TEST(TerminalScript, OpensAFreshScriptThroughTheSystemHostEveryRun) {
    SystemRun run;
    install_recording_stand_in(run.dir / "bin" / "open");
    ScopedEnv path("PATH", path_variable_with((run.dir / "bin").string()));

    // `open` hands the script on and ends at once; its record is each run's.
    std::vector<std::string> scripts;
    for (int round = 0; round < 2; ++round) {
        fs::remove(run.dir / "bin" / "open.out");
        ASSERT_EQ(run.open("it's", {}, ScriptOpener::macos_open), "");
        auto opened = recorded_arguments(run.dir / "bin" / "open");
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->size(), 3u);
        EXPECT_EQ((*opened)[0], "-a");
        EXPECT_EQ((*opened)[1], "Terminal");
        scripts.push_back((*opened)[2]);
    }
    ASSERT_NE(scripts[0], scripts[1]);
    for (const std::string& script : scripts) {
        EXPECT_EQ(fs::path(script).parent_path(), run.tmp);
        EXPECT_TRUE(fs::path(script).filename().string().starts_with("vantrel-it_s-")) << script;
        EXPECT_TRUE(fs::exists(script)) << script;
    }
}

TEST(TerminalScript, RemovesTheScriptWhenTheTerminalNeverRunsIt) {
    SystemRun run;
    std::vector<std::string> args = {"--path", "/w", "--launch", "x"};
    // No terminal program at all: the start error, and no script left.
    {
        ScopedEnv path("PATH", (run.dir / "nothing-here").string());
        EXPECT_EQ(run.open("x", args), "No such file or directory");
        EXPECT_TRUE(fs::is_empty(run.tmp));
    }
    // A terminal that fails at once (no display, say) without running it.
    write_script(run.dir / "failing" / "x-terminal-emulator", "exit 1\n");
    {
        ScopedEnv path("PATH", (run.dir / "failing").string());
        EXPECT_EQ(run.open("x", args), "");
        EXPECT_TRUE(wait_until([&] { return fs::is_empty(run.tmp); }));
    }
    // A terminal that runs the script and then fails with the launcher: the
    // script is gone by itself, and nothing else is touched.
    write_script(run.dir / "runs-then-fails" / "x-terminal-emulator", "sh -c \"$2\"\nexit 1\n");
    {
        ScopedEnv path("PATH", (run.dir / "runs-then-fails").string());
        EXPECT_EQ(run.open("x", args), "");
        EXPECT_EQ(recorded_arguments(run.launcher), args);
        EXPECT_TRUE(fs::is_empty(run.tmp));
    }
}

TEST(TerminalScript, NeverStartsATerminalFromTheCurrentFolder) {
    SystemRun run;
    install_script_terminal(run.dir / "bin" / "x-terminal-emulator");
    // Planted where an empty or relative PATH element would find them.
    install_recording_stand_in(run.dir / "repo" / "x-terminal-emulator");
    install_recording_stand_in(run.dir / "repo" / "rel" / "x-terminal-emulator");
    ScopedCurrentFolder here(run.dir / "repo");
    std::vector<std::string> args = {"--path", "/w", "--launch", "x"};

    const std::string bin = (run.dir / "bin").string();
    for (const std::string& path_variable : {":" + bin, "rel:.:" + bin}) {
        fs::remove(run.launcher.string() + ".out");
        ScopedEnv path("PATH", path_variable);
        ASSERT_EQ(run.open("x", args), "");
        EXPECT_EQ(recorded_arguments(run.launcher), args) << path_variable;
    }
    EXPECT_FALSE(fs::exists(run.dir / "repo" / "x-terminal-emulator.out"));
    EXPECT_FALSE(fs::exists(run.dir / "repo" / "rel" / "x-terminal-emulator.out"));
}

TEST(TerminalScript, APlantedLinkAtTheScriptPathIsNeverWrittenThrough) {
    TempDir dir;
    fs::create_directory(dir / "tmp");
    const fs::path victim = dir / "victim";
    write_file(victim, "precious");
    fs::permissions(victim, static_cast<fs::perms>(0600));
    fs::create_symlink(victim, dir / "tmp" / "vantrel-x-foreseen.command");
    install_recording_stand_in(dir / "bin" / "x-terminal-emulator");
    ScopedEnv path("PATH", (dir / "bin").string());
    ScopedEnv tmp("TMPDIR", (dir / "tmp").string());

    ForeseeableHost host;
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {"--path", "/w"}, host)), "File exists");
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_EQ(mode_of(victim), static_cast<fs::perms>(0600));
    EXPECT_TRUE(fs::is_symlink(dir / "tmp" / "vantrel-x-foreseen.command"));
    EXPECT_FALSE(fs::exists(dir / "bin" / "x-terminal-emulator.out"));
}
