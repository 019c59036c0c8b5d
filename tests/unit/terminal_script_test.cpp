#include "script_terminal/terminal_script.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <map>

#include "platform/process.hpp"
#include "platform/script_terminal_host.hpp"
#include "platform/terminal_support.hpp"
#include "script_terminal/temporary_folder.hpp"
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

// symlink_status reads a link's own mode, not its target's; masking with perms::all keeps only the
// 0777 bits, so sticky and set-id bits never enter a comparison.
fs::perms mode_of(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

// Another user than root, for folders and processes that are not ours.
constexpr std::uint32_t kOtherUser = 54321;
// The id FakeHost reports as the current user; folders owned by it count as the user's own.
constexpr std::uint32_t kMe = 1000;

using Kind = platform::FolderFacts::Kind;
// Facts for an existing folder; the empty second field is the system error text that the missing,
// not-a-folder and unreadable cases fill in, and the unreadable message repeats.
platform::FolderFacts folder_of(std::uint32_t owner, std::uint32_t mode) { return {Kind::folder, "", owner, mode}; }

// Stands in for the platform with plain maps and records, so each test can set the environment and
// folder facts and then read back what was created, started and removed.
struct FakeHost : platform::ScriptTerminalHost {
    // With no change TMPDIR is /tmp/x, which folders marks as the user's own 0700 folder, so a
    // plain run writes there.
    std::map<std::string, std::optional<std::string>> variables = {{"TMPDIR", "/tmp/x"}};
    std::map<std::string, platform::FolderFacts> folders = {{"/tmp/x", folder_of(kMe, 0700)}};
    std::optional<std::string> system_folder;
    // exists answers this for any path, so it alone decides whether the macOS opener picks iTerm
    // or Terminal.
    bool iterm = false;
    // Counts calls to unique_name_part; pre-increment makes the first run's part u1, the second
    // u2.
    int runs = 0;
    // When set, creation fails with this text before recording anything, so created lists only
    // files that would exist.
    std::optional<std::string> create_error;
    Status start_result = ok_status();
    std::vector<std::string> created;
    std::vector<std::string> removed;
    std::vector<std::vector<std::string>> started;
    // Keeps the on_failure of the latest start so that a test can play the opener ending in
    // failure after the run returned.
    std::function<void()> after_failure;
    std::optional<std::string> environment(const char* name) override {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : found->second;
    }
    std::optional<std::string> system_user_temporary_folder() override { return system_folder; }
    std::uint32_t user_id() override { return kMe; }
    // A path not in folders gets default FolderFacts, which the "missing" and "unset" runtime
    // cases rely on to fall back to TMPDIR.
    platform::ScriptFolder open_folder(const std::string& path) override {
        auto found = folders.find(path);
        return {path, found == folders.end() ? platform::FolderFacts{} : found->second, nullptr};
    }
    bool exists(const std::string&) override { return iterm; }
    std::string unique_name_part() override { return "u" + std::to_string(++runs); }
    Result<platform::CreatedFile> create_executable_script(const platform::ScriptFolder& folder,
                                                           const std::string& name, std::string_view) override {
        // Failing before the push keeps created and removed comparable in the failure tests.
        if (create_error) return fail(*create_error);
        created.push_back(folder.path + "/" + name);
        return platform::CreatedFile{created.back(), nullptr};
    }
    void remove_created_file(const platform::CreatedFile& file) override { removed.push_back(file.path); }
    // argv and on_failure are kept even when start_result is an error.
    Status start_detached(const std::vector<std::string>& argv, std::function<void()> on_failure) override {
        started.push_back(argv);
        after_failure = std::move(on_failure);
        return start_result;
    }
};

// The system host with a name part chosen by the test, so that it can plant
// something at the very path a run will use.
struct ForeseeableHost : platform::ScriptTerminalHost {
    // Every call goes to the system host except the two below, so creation, folder checks and
    // starting are the real ones.
    platform::ScriptTerminalHost& system = platform::system_script_terminal_host();
    std::optional<std::string> environment(const char* name) override { return system.environment(name); }
    // No system per-user folder, so TMPDIR as set by the test alone picks the folder.
    std::optional<std::string> system_user_temporary_folder() override { return std::nullopt; }
    std::uint32_t user_id() override { return system.user_id(); }
    platform::ScriptFolder open_folder(const std::string& path) override { return system.open_folder(path); }
    bool exists(const std::string& path) override { return system.exists(path); }
    // With launch name x the script path is always <folder>/vantrel-x-foreseen.command, where the
    // planted-link test puts its link.
    std::string unique_name_part() override { return "foreseen"; }
    Result<platform::CreatedFile> create_executable_script(const platform::ScriptFolder& folder,
                                                           const std::string& name, std::string_view text) override {
        return system.create_executable_script(folder, name, text);
    }
    void remove_created_file(const platform::CreatedFile& file) override { system.remove_created_file(file); }
    Status start_detached(const std::vector<std::string>& argv, std::function<void()> on_failure) override {
        return system.start_detached(argv, std::move(on_failure));
    }
};

// "" on success, the error text otherwise, so expectations compare plain strings and show the
// message on mismatch.
std::string error_of(const Status& status) { return status.ok() ? "" : status.error(); }

// Creates a script in a folder of the test's own.
Result<platform::CreatedFile> create_in(const fs::path& folder, const std::string& name, std::string_view text) {
    // Creates through the platform directly in a folder the test chose, without the
    // temporary-folder checks open_in_script_terminal makes.
    return platform::create_executable_script(platform::open_script_folder(folder.string()), name, text);
}

// A run through the system host: a recording launcher, and TMPDIR set to a
// folder of the test's own (no runtime folder).
struct SystemRun {
    TempDir dir;
    // Members are built in declaration order, so dir exists before launcher and tmp are derived
    // from it.
    fs::path launcher = dir / "launcher.sh";
    fs::path tmp = dir / "tmp";
    // Both ScopedEnv members hold for the run's lifetime; unsetting XDG_RUNTIME_DIR keeps a
    // private runtime folder of the real session from taking the script instead of tmp.
    ScopedEnv tmpdir{"TMPDIR", tmp.string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};
    SystemRun() {
        install_recording_stand_in(launcher);
        fs::create_directory(tmp);
    }
    // The iTerm path given is dir/no-iterm, which is never created, so macos_open always chooses
    // Terminal here.
    std::string open(const std::string& name, const std::vector<std::string>& args,
                     ScriptOpener opener = host_script_opener) {
        return error_of(open_in_script_terminal(launcher.string(), name, args, platform::system_script_terminal_host(),
                                                opener, (dir / "no-iterm").string()));
    }
};

}  // namespace

TEST(TerminalScript, QuotesEveryWordForBash) {
    // A word is wrapped in single quotes, inside which bash expands nothing, so even an empty word
    // stays one argument.
    EXPECT_EQ(quote_shell_word(""), "''");
    EXPECT_EQ(quote_shell_word("plain"), "'plain'");
    // An embedded quote closes the quoting, adds an escaped quote and reopens: it's becomes
    // 'it'\''s'.
    EXPECT_EQ(quote_shell_word("it's"), "'it'\\''s'");
    EXPECT_EQ(quote_shell_word("$x `y` \"z\" \\ !"), "'$x `y` \"z\" \\ !'");
}

TEST(TerminalScript, PlacesTheScriptInTheTemporaryFolder) {
    // The name part replaces the quote with '_' and sits between the vantrel- prefix and the
    // unique part before .command.
    EXPECT_EQ(terminal_script_name("it's", "0f"), "vantrel-it_s-0f.command");
    // A non-empty TMPDIR wins over the system folder; an empty one counts as unset, and with
    // neither the folder is /tmp.
    EXPECT_EQ(terminal_temporary_folder(std::string("/var/t/"), std::string("/sys/")), "/var/t/");
    EXPECT_EQ(terminal_temporary_folder(std::string(""), std::string("/sys/")), "/sys/");
    EXPECT_EQ(terminal_temporary_folder(std::nullopt, std::nullopt), "/tmp");
    EXPECT_EQ(terminal_temporary_folder(std::string(""), std::nullopt), "/tmp");
    // A folder ending in '/' is joined without doubling it, while "/tmp" gets one separator added.
    EXPECT_EQ(terminal_script_path("/var/t/", "default", "0f"), "/var/t/vantrel-default-0f.command");
    EXPECT_EQ(terminal_script_path("/tmp", "default", "0f"), "/tmp/vantrel-default-0f.command");
    // An empty launch name still leaves both dashes around its empty part.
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
        // Letters, digits, '.', '-' and '_' stay; each other byte becomes one '_', so the two
        // bytes of é give "__" and "a$(touch X)" gives "a__touch_X_". ".." stays as it is, since
        // it is only a middle part of the file name.
        EXPECT_EQ(script_name_part(c.name), c.part) << c.name;
    }
}

TEST(TerminalScript, WritesThreeLinesThatStartNothingByName) {
    // The script removes itself through /bin/rm by absolute path before exec replaces bash with
    // the launcher, so the file is gone by the time the launcher runs.
    EXPECT_EQ(
        terminal_script_text("/tmp/vantrel-it's.command", "/opt/v/vantrel.sh", {"--path", "/w s", "--launch", "it's"}),
        "#!/bin/bash\n"
        "/bin/rm -f -- '/tmp/vantrel-it'\\''s.command'\n"
        "exec '/opt/v/vantrel.sh' '--path' '/w s' '--launch' 'it'\\''s'\n");
    // bash would look a bare name up in PATH.
    EXPECT_EQ(terminal_script_text("/t/s", "vantrel.sh", {}),
              "#!/bin/bash\n/bin/rm -f -- '/t/s'\nexec './vantrel.sh'\n");
}

TEST(TerminalScript, OpensWithTheRightProgram) {
    // macos_open names the application with -a, iTerm when it exists and Terminal otherwise.
    EXPECT_EQ(script_opener_command(ScriptOpener::macos_open, true, "/t/s"),
              (std::vector<std::string>{"open", "-a", "iTerm", "/t/s"}));
    EXPECT_EQ(script_opener_command(ScriptOpener::macos_open, false, "/t/s"),
              (std::vector<std::string>{"open", "-a", "Terminal", "/t/s"}));
    // x_terminal_emulator ignores the iTerm flag and passes the script after -e.
    EXPECT_EQ(script_opener_command(ScriptOpener::x_terminal_emulator, true, "/t/s"),
              (std::vector<std::string>{"x-terminal-emulator", "-e", "/t/s"}));
}

// A '/' or NUL in the launch name gives the name error; a NUL in an argument or in the launcher
// path gives the nul error.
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
        // Nothing is created or started, so these checks come before any side effect.
        EXPECT_TRUE(host.created.empty());
        EXPECT_TRUE(host.started.empty());
    }
}

TEST(TerminalScript, EveryRunWritesItsOwnScriptAndRemovesOneNoTerminalRuns) {
    FakeHost mac;
    mac.iterm = true;
    ASSERT_TRUE(open_in_script_terminal("/l.sh", "a$(touch X)", {}, mac, ScriptOpener::macos_open).ok());
    // Two runs of one name get u1 and u2, so each run writes its own script.
    ASSERT_TRUE(open_in_script_terminal("/l.sh", "a$(touch X)", {}, mac, ScriptOpener::macos_open).ok());
    const std::vector<std::string> scripts = {"/tmp/x/vantrel-a__touch_X_-u1.command",
                                              "/tmp/x/vantrel-a__touch_X_-u2.command"};
    EXPECT_EQ(mac.created, scripts);
    EXPECT_EQ(mac.started, (std::vector<std::vector<std::string>>{{"open", "-a", "iTerm", scripts[0]},
                                                                  {"open", "-a", "iTerm", scripts[1]}}));
    // A successful start removes nothing; the script is left for the terminal, which removes it by
    // running it.
    EXPECT_TRUE(mac.removed.empty());
    // The opener ended with a failure: the script of that run goes.
    ASSERT_TRUE(mac.after_failure);
    // Calling the kept callback of the second run removes only that run's script: each failure
    // handler is bound to its own file.
    mac.after_failure();
    EXPECT_EQ(mac.removed, std::vector<std::string>{scripts[1]});

    FakeHost no_opener;
    no_opener.start_result = fail("x-terminal-emulator was not found on PATH");
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, no_opener)),
              "x-terminal-emulator was not found on PATH");
    // A failed start returns its error and removes exactly the script that run created.
    EXPECT_EQ(no_opener.removed, no_opener.created);

    FakeHost cannot_create;
    cannot_create.create_error = "File exists";
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, cannot_create)), "File exists");
    // A creation error is returned as is and nothing is started.
    EXPECT_TRUE(cannot_create.started.empty());
}

TEST(TerminalScript, RefusesATemporaryFolderAnotherUserCouldWriteAndNamesIt) {
    constexpr std::uint32_t kRoot = 0;
    struct Case {
        platform::FolderFacts facts;
        const char* error;  // after "Temporary folder /t ", or "" for none
    };
    for (const Case& c : std::vector<Case>{
             {folder_of(kMe, 0700), ""},
             {folder_of(kMe, 0755), ""},
             {folder_of(kMe, 01777), ""},
             {folder_of(kRoot, 01777), ""},  // /tmp
             {folder_of(kRoot, 0755), ""},
             {folder_of(kMe, 0777), "can be written by other users"},
             {folder_of(kMe, 0775), "can be written by other users"},
             {folder_of(kMe, 0757), "can be written by other users"},
             {folder_of(kRoot, 0777), "can be written by other users"},
             {folder_of(kOtherUser, 0700), "belongs to another user"},
             {folder_of(kOtherUser, 01777), "belongs to another user"},
             {{Kind::missing, "No such file or directory", 0, 0}, "does not exist"},
             {{Kind::not_folder, "Not a directory", 0, 0}, "is not a folder"},
             {{Kind::unreadable, "Permission denied", 0, 0}, "cannot be opened: Permission denied"},
         }) {
        // With these cases the rule is: the owner must be the user or root, and a group or other
        // write bit is refused unless the sticky bit is set, so 01777 passes while 0757 and 0775
        // do not.
        Status checked = check_temporary_folder("/t", c.facts, kMe);
        // The error is prefixed "Temporary folder /t "; on failure the mode prints in octal and
        // the owner in decimal.
        EXPECT_EQ(error_of(checked), *c.error ? std::string("Temporary folder /t ") + c.error : "")
            << std::oct << c.facts.mode << " owner " << std::dec << c.facts.owner;
    }
}

// On Linux XDG_RUNTIME_DIR is used only when it is absolute, belongs to the user and is closed to
// group and others; 0755, another owner, a relative path, a missing folder or no variable all fall
// back to TMPDIR, and macos_open ignores it.
TEST(TerminalScript, TheLinuxHostUsesAPrivateRuntimeFolderFirstAndMacOSItsOwnRule) {
    struct Case {
        const char* name;
        std::optional<std::string> runtime;
        platform::FolderFacts runtime_facts;
        ScriptOpener opener;
        std::string folder;  // where the script went, or the error
    };
    for (const Case& c : std::vector<Case>{
             {"private runtime folder", "/run/u", folder_of(kMe, 0700), ScriptOpener::x_terminal_emulator, "/run/u"},
             {"runtime folder others can read", "/run/u", folder_of(kMe, 0755), ScriptOpener::x_terminal_emulator,
              "/tmp/x"},
             {"another user's", "/run/u", folder_of(kOtherUser, 0700), ScriptOpener::x_terminal_emulator, "/tmp/x"},
             {"relative", "run/u", folder_of(kMe, 0700), ScriptOpener::x_terminal_emulator, "/tmp/x"},
             {"missing", "/run/u", {}, ScriptOpener::x_terminal_emulator, "/tmp/x"},
             {"unset", std::nullopt, {}, ScriptOpener::x_terminal_emulator, "/tmp/x"},
             {"macOS keeps TMPDIR", "/run/u", folder_of(kMe, 0700), ScriptOpener::macos_open, "/tmp/x"},
         }) {
        FakeHost host;
        // nullopt is stored too, and environment returns it as unset.
        host.variables["XDG_RUNTIME_DIR"] = c.runtime;
        if (c.runtime) host.folders[*c.runtime] = c.runtime_facts;
        ASSERT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, host, c.opener)), "") << c.name;
        ASSERT_EQ(host.created.size(), 1u) << c.name;
        // Only the folder is compared, as the file name carries the unique part.
        EXPECT_EQ(fs::path(host.created[0]).parent_path(), c.folder) << c.name;
    }
    // macOS: TMPDIR, else the system's per-user folder, else /tmp.
    FakeHost mac;
    // TMPDIR unset makes the macOS rule fall to the system's per-user folder.
    mac.variables["TMPDIR"] = std::nullopt;
    mac.system_folder = "/var/folders/u/T/";
    mac.folders["/var/folders/u/T/"] = folder_of(kMe, 0700);
    ASSERT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, mac, ScriptOpener::macos_open)), "");
    // The doubled slash comes from FakeHost joining with "/" itself, after a folder that already
    // ends in one.
    EXPECT_EQ(mac.created, std::vector<std::string>{"/var/folders/u/T//vantrel-x-u1.command"});

    // A refused folder: nothing is written or started.
    FakeHost shared;
    // The default /tmp/x is made writable by all, so the default run must be refused.
    shared.folders["/tmp/x"] = folder_of(kMe, 0777);
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {}, shared)),
              "Temporary folder /tmp/x can be written by other users");
    EXPECT_TRUE(shared.created.empty());
    EXPECT_TRUE(shared.started.empty());
}

TEST(TerminalScript, RealScriptPassesEveryByteAndRemovesItself) {
    TempDir dir;
    fs::path launcher = dir / "launcher.sh";
    install_recording_stand_in(launcher);
    std::vector<std::string> args = kHostileWords;
    // Bytes that are not UTF-8 test that arguments pass as raw bytes, not as text.
    args.push_back("not utf-8 \xFF\xFE");
    // A folder whose name is not UTF-8 either: the bytes go through unchanged.
    fs::path folder = dir / "tmp \xFF it's";
    fs::create_directory(folder);
    // A random part, as a real run would use, so the name does not clash with earlier runs.
    const std::string unique = platform::random_name_part();
    std::string script = terminal_script_path(folder.string(), "it's $x", unique);
    ASSERT_TRUE(create_in(folder, terminal_script_name("it's $x", unique),
                          terminal_script_text(script, launcher.string(), args))
                    .ok());
    // The script is runnable by its owner and closed to everyone else.
    EXPECT_EQ(mode_of(script), static_cast<fs::perms>(0700));

    // bash runs the real script; the launcher's record equal to args shows every hostile word
    // arrived byte for byte as one argument.
    ProcessResult run = run_process({"bash", script});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(recorded_arguments(launcher), args);
    // The script's own rm line removed it.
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
         }) {
        // A link, a dangling link, a file and a folder all take the name, and each one is refused
        // with the system's text for an existing name.
        auto created = create_in(dir.path(), c.name, "#!/bin/bash\n");
        EXPECT_EQ(created.ok() ? "" : created.error(), c.error) << c.name;
    }
    // The victim kept its text and mode, and the dangling link's target was never created, so no
    // link was followed.
    EXPECT_EQ(read_file(victim), victim_text);
    EXPECT_EQ(mode_of(victim), static_cast<fs::perms>(0600));
    EXPECT_FALSE(fs::exists(dir / "would-be-created"));
    EXPECT_EQ(read_file(dir / "existing"), "old");

    // A new file gets 0700 whatever the creation mask: runnable by its
    // owner, and nobody else's to open.
    for (mode_t mask : {0000, 0022, 0077, 0177}) {
        const std::string name = "new-" + std::to_string(mask);
        // The mask is set only around the call and restored at once, so the rest of the process
        // keeps its own.
        mode_t old_mask = ::umask(mask);
        auto created = create_in(dir.path(), name, "#!/bin/bash\n");
        ::umask(old_mask);
        ASSERT_TRUE(created.ok()) << mask;
        EXPECT_EQ(created->path, (dir / name).string());
        EXPECT_EQ(read_file(dir / name), "#!/bin/bash\n");
        // Even the mask 0177, which would turn 0700 into 0600 if the mode went through it, leaves
        // the file 0700, so the mode does not depend on the mask.
        EXPECT_EQ(mode_of(dir / name), static_cast<fs::perms>(0700)) << mask;
    }
}

// Another user watches the folder and opens every new file for writing the
// moment it appears, as the handle kept could later rewrite the script
// before its terminal runs it. A file created with its final mode in the
// call that creates it is never open to them; one made 0666 and changed
// afterwards is, now and then.
TEST(TerminalScript, NoOtherUserCanOpenTheScriptForWritingAtAnyMoment) {
    // Playing another user means switching to one, so the test is skipped unless it runs as root.
    if (::getuid() != 0) GTEST_SKIP() << "another user is played by switching to one, which needs root";
    TempDir dir;
    const fs::path scripts = dir / "scripts";
    const fs::path racer = dir / "racer";
    fs::create_directories(scripts);
    fs::create_directories(racer);
    // The racer folder is writable by all so that the other user can leave its marker files there.
    fs::permissions(racer, static_cast<fs::perms>(0777));
    install_stand_in(racer, "racer",
                     "as-user " + std::to_string(kOtherUser) + "\nrace-open " + scripts.string() + " stop");
    // The racer runs on another thread, so the creations below overlap with its watching.
    auto watching = std::async(std::launch::async, [&] { return platform::run_process({(racer / "racer").string()}); });
    // Creation starts only once stop.ready shows the racer is watching; on a timeout the message
    // carries its output, or says it is still running.
    ASSERT_TRUE(wait_for_file(racer / "stop.ready", std::chrono::seconds(60)))
        << "the other user never watched: "
        << (watching.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? watching.get()->output
                                                                                    : std::string("still running"));

    // One folder handle serves all 400 creations.
    const platform::ScriptFolder folder = platform::open_script_folder(scripts.string());
    mode_t old_mask = ::umask(0);  // the worst case: nothing taken away
    // 400 creations give the race many chances to hit a window in which the file is open to
    // others.
    for (int run = 0; run < 400; ++run) {
        auto created = platform::create_executable_script(
            folder, "vantrel-x-" + platform::random_name_part() + ".command", std::string(4096, '#') + "\n");
        ASSERT_TRUE(created.ok()) << created.error();
    }
    ::umask(old_mask);
    // The stop file tells the racer to finish.
    write_file(racer / "stop", "");
    ASSERT_EQ(watching.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    auto outcome = watching.get();
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_TRUE(outcome->succeeded()) << outcome->output << outcome->error_output;
    // The racer ending successfully with nothing printed is what this test takes as no script
    // opened for writing by the other user.
    EXPECT_EQ(outcome->output, "");
}

TEST(TerminalScript, ATemporaryFolderOtherUsersCanWriteIsRefusedAndNamed) {
    SystemRun run;
    install_recording_stand_in(run.dir / "bin" / "x-terminal-emulator");
    // PATH holds only bin, so the recording x-terminal-emulator is the one found.
    ScopedEnv path("PATH", (run.dir / "bin").string());
    const std::vector<std::string> args = {"--path", "/w", "--launch", "x"};
    struct Case {
        const char* name;
        fs::perms mode;
        std::optional<std::uint32_t> owner;
        const char* error;  // after "Temporary folder <folder> "; "" when used
    };
    for (const Case& c : std::vector<Case>{
             {"open-to-all", static_cast<fs::perms>(0777), std::nullopt, "can be written by other users"},
             {"open-to-group", static_cast<fs::perms>(0770), std::nullopt, "can be written by other users"},
             {"someone-elses", static_cast<fs::perms>(0700), kOtherUser, "belongs to another user"},
             {"sticky", static_cast<fs::perms>(01777), std::nullopt, ""},
             {"private", static_cast<fs::perms>(0700), std::nullopt, ""},
         }) {
        const fs::path folder = run.dir / c.name;
        fs::create_directory(folder);
        fs::permissions(folder, c.mode);
        if (c.owner) {
            // The folder is given to kOtherUser so that the owner check sees another user.
            ASSERT_EQ(::chown(folder.c_str(), *c.owner, *c.owner), 0);
        }
        // TMPDIR is scoped to one case, so each case tests its own folder.
        ScopedEnv tmpdir("TMPDIR", folder.string());
        // The old record is removed so that a record afterwards belongs to this case.
        fs::remove(run.dir / "bin" / "x-terminal-emulator.out");
        std::string expected = *c.error ? "Temporary folder " + folder.string() + " " + c.error : "";
        EXPECT_EQ(run.open("x", args), expected) << c.name;
        // A refused folder stays empty; a used one keeps its script, since the recording terminal
        // never runs it.
        EXPECT_EQ(fs::is_empty(folder), *c.error != '\0') << c.name;
        // The terminal got the script of a folder that was used.
        if (!*c.error) {
            // A record shows the terminal was started with this folder's script.
            EXPECT_TRUE(recorded_arguments(run.dir / "bin" / "x-terminal-emulator")) << c.name;
        }
    }
    // Missing, or a file in the folder's place.
    write_file(run.dir / "a-file", "");
    // Both cases name the folder in their message, as the other refusals do.
    for (const auto& [name, error] : {std::pair{"missing", "does not exist"}, std::pair{"a-file", "is not a folder"}}) {
        ScopedEnv tmpdir("TMPDIR", (run.dir / name).string());
        EXPECT_EQ(run.open("x", args), "Temporary folder " + (run.dir / name).string() + " " + error);
    }
}

TEST(TerminalScript, APrivateRuntimeFolderTakesTheScriptBeforeTMPDIR) {
    SystemRun run;
    install_recording_stand_in(run.dir / "bin" / "x-terminal-emulator");
    ScopedEnv path("PATH", (run.dir / "bin").string());
    const fs::path runtime = run.dir / "runtime";
    fs::create_directory(runtime);
    // 0700 is private, so the runtime folder is used; 0750 lets the group read, so the script goes
    // to run.tmp.
    for (const auto& [mode, used] : {std::pair{0700, true}, std::pair{0750, false}}) {
        fs::permissions(runtime, static_cast<fs::perms>(mode));
        fs::remove(run.dir / "bin" / "x-terminal-emulator.out");
        ScopedEnv variable("XDG_RUNTIME_DIR", runtime.string());
        ASSERT_EQ(run.open("x", {"--path", "/w"}), "");
        auto opened = recorded_arguments(run.dir / "bin" / "x-terminal-emulator");
        // The recording terminal gets "-e" and the script path, so exactly two arguments.
        ASSERT_TRUE(opened && opened->size() == 2u);
        EXPECT_EQ(fs::path((*opened)[1]).parent_path(), used ? runtime : run.tmp) << std::oct << mode;
    }
}

TEST(TerminalScript, RemovesOnlyTheVeryFileItCreated) {
    TempDir dir;
    const fs::path path = dir / "s";
    auto first = create_in(dir.path(), "s", "first");
    ASSERT_TRUE(first.ok());
    // The script removed itself and something else took its name.
    fs::remove(path);
    write_file(path, "someone else's");
    // The file at the name is not the one created, so removal leaves it alone.
    platform::remove_created_file(*first);
    EXPECT_EQ(read_file(path), "someone else's");
    fs::remove(path);
    fs::create_symlink(dir / "elsewhere", path);
    // A link now holding the name is left in place, not removed or followed.
    platform::remove_created_file(*first);
    EXPECT_TRUE(fs::is_symlink(path));
    fs::remove(path);

    auto second = create_in(dir.path(), "s", "second");
    ASSERT_TRUE(second.ok());
    // Only the untouched file of that creation is removed.
    platform::remove_created_file(*second);
    EXPECT_FALSE(fs::exists(path));
}

TEST(TerminalScript, AHostileLaunchNameRunsNothingEvenWhenTheTerminalUsesAShell) {
    SystemRun run;
    install_script_terminal(run.dir / "bin" / "x-terminal-emulator");
    // The shell-running terminal comes from bin; path_variable_with builds the PATH value from
    // that folder.
    ScopedEnv path("PATH", path_variable_with((run.dir / "bin").string()));
    // The terminal's shell runs in the program's current folder.
    ScopedCurrentFolder here(run.dir.path());

    // Both $(...) and backticks would run touch in the current folder if any shell expanded the
    // name.
    const std::string name = "a$(touch pwned)`touch pwned2`";
    std::vector<std::string> args = {"--path", "/w $HOME", "--launch", name};
    ASSERT_EQ(run.open(name, args), "");
    // The launcher got the name as literal text, so neither the file name nor the script let a
    // shell expand it.
    EXPECT_EQ(recorded_arguments(run.launcher), args);
    EXPECT_FALSE(fs::exists(run.dir / "pwned"));
    EXPECT_FALSE(fs::exists(run.dir / "pwned2"));
    // The script removed itself before the launcher ran.
    EXPECT_TRUE(fs::is_empty(run.tmp));
}

TEST(TerminalScript, OpensAFreshScriptThroughTheSystemHostEveryRun) {
    SystemRun run;
    // A recording open, so macos_open can be run on any system.
    install_recording_stand_in(run.dir / "bin" / "open");
    ScopedEnv path("PATH", path_variable_with((run.dir / "bin").string()));

    // `open` hands the script on and ends at once; its record is each run's.
    std::vector<std::string> scripts;
    for (int round = 0; round < 2; ++round) {
        fs::remove(run.dir / "bin" / "open.out");
        // The name "it's" checks the sanitized part it_s in the file name below.
        ASSERT_EQ(run.open("it's", {}, ScriptOpener::macos_open), "");
        auto opened = recorded_arguments(run.dir / "bin" / "open");
        ASSERT_TRUE(opened);
        // Three arguments: -a, Terminal (no-iterm does not exist) and the script path.
        ASSERT_EQ(opened->size(), 3u);
        EXPECT_EQ((*opened)[0], "-a");
        EXPECT_EQ((*opened)[1], "Terminal");
        scripts.push_back((*opened)[2]);
    }
    // Each run makes a new script, so the two paths differ.
    ASSERT_NE(scripts[0], scripts[1]);
    for (const std::string& script : scripts) {
        EXPECT_EQ(fs::path(script).parent_path(), run.tmp);
        EXPECT_TRUE(fs::path(script).filename().string().starts_with("vantrel-it_s-")) << script;
        // The scripts remain because the recording open neither runs them nor fails.
        EXPECT_TRUE(fs::exists(script)) << script;
    }
}

TEST(TerminalScript, RemovesTheScriptWhenTheTerminalNeverRunsIt) {
    SystemRun run;
    std::vector<std::string> args = {"--path", "/w", "--launch", "x"};
    // No terminal program at all: the start error, and no script left.
    {
        // PATH names a folder that does not exist, so neither opener program is found.
        ScopedEnv path("PATH", (run.dir / "nothing-here").string());
        EXPECT_EQ(run.open("x", args), "x-terminal-emulator was not found on PATH");
        EXPECT_EQ(run.open("x", args, ScriptOpener::macos_open), "open was not found on PATH");
        // Each run removed the script it had created after the start failed.
        EXPECT_TRUE(fs::is_empty(run.tmp));
    }
    // A terminal that fails at once (no display, say) without running it.
    write_script(run.dir / "failing" / "x-terminal-emulator", "exit 1\n");
    {
        ScopedEnv path("PATH", (run.dir / "failing").string());
        // The start succeeds, so open reports no error; removal comes later, when the terminal's
        // failure is seen, hence the wait.
        EXPECT_EQ(run.open("x", args), "");
        EXPECT_TRUE(wait_until([&] { return fs::is_empty(run.tmp); }));
    }
    // A terminal that runs the script and then fails with the launcher: the
    // script is gone by itself, and nothing else is touched.
    write_script(run.dir / "runs-then-fails" / "x-terminal-emulator", "sh -c \"$2\"\nexit 1\n");
    {
        // This terminal runs the script, whose $2 is its path after -e, then exits 1; the script
        // already removed itself, and the failure handling removes nothing else, leaving tmp
        // empty.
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
    // The current folder is repo, where an empty or "." PATH element points, and repo/rel is where
    // "rel" points.
    ScopedCurrentFolder here(run.dir / "repo");
    std::vector<std::string> args = {"--path", "/w", "--launch", "x"};

    const std::string bin = (run.dir / "bin").string();
    // An empty first element and relative elements come before bin; only bin's terminal may run.
    for (const std::string& path_variable : {":" + bin, "rel:.:" + bin}) {
        fs::remove(run.launcher.string() + ".out");
        ScopedEnv path("PATH", path_variable);
        ASSERT_EQ(run.open("x", args), "");
        // The launcher's record shows the real terminal from bin ran the script.
        EXPECT_EQ(recorded_arguments(run.launcher), args) << path_variable;
    }
    // Neither planted terminal left a record, so neither was started.
    EXPECT_FALSE(fs::exists(run.dir / "repo" / "x-terminal-emulator.out"));
    EXPECT_FALSE(fs::exists(run.dir / "repo" / "rel" / "x-terminal-emulator.out"));
}

TEST(TerminalScript, APlantedLinkAtTheScriptPathIsNeverWrittenThrough) {
    TempDir dir;
    fs::create_directory(dir / "tmp");
    const fs::path victim = dir / "victim";
    write_file(victim, "precious");
    fs::permissions(victim, static_cast<fs::perms>(0600));
    // The link sits at the exact path the fixed name part gives for launch name x, pointing at the
    // victim.
    fs::create_symlink(victim, dir / "tmp" / "vantrel-x-foreseen.command");
    install_recording_stand_in(dir / "bin" / "x-terminal-emulator");
    ScopedEnv path("PATH", (dir / "bin").string());
    ScopedEnv tmp("TMPDIR", (dir / "tmp").string());
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);

    ForeseeableHost host;
    // Creation refuses the taken name and nothing is started, as the missing record of the
    // terminal shows.
    EXPECT_EQ(error_of(open_in_script_terminal("/l.sh", "x", {"--path", "/w"}, host)), "File exists");
    // The victim keeps its text and mode 0600, and the link stays a link.
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_EQ(mode_of(victim), static_cast<fs::perms>(0600));
    EXPECT_TRUE(fs::is_symlink(dir / "tmp" / "vantrel-x-foreseen.command"));
    EXPECT_FALSE(fs::exists(dir / "bin" / "x-terminal-emulator.out"));
}

// The program started inside a repository that holds an `rm`, with "." or
// an empty element in PATH: the script's own removal must not run it.
TEST(TerminalScript, TheScriptRunsNothingByNameFromThePath) {
    SystemRun run;
    install_script_terminal(run.dir / "bin" / "x-terminal-emulator");
    const fs::path repo = run.dir / "repo";
    // The planted rm leaves a marker beside itself whenever it runs.
    write_script(repo / "rm", "echo ran >> \"$(dirname \"$0\")/planted-rm-ran\"\n");
    ScopedCurrentFolder here(repo);
    const std::vector<std::string> args = {"--path", "/w", "--launch", "x"};
    const std::string bin = (run.dir / "bin").string();
    // "." or an empty element comes first, so a lookup by name would find repo/rm before /bin.
    for (const std::string& path_variable : {".:" + bin + ":/usr/bin:/bin", ":" + bin + ":/usr/bin:/bin"}) {
        fs::remove(run.launcher.string() + ".out");
        ScopedEnv path("PATH", path_variable);
        ASSERT_EQ(run.open("x", args), "") << path_variable;
        EXPECT_EQ(recorded_arguments(run.launcher), args) << path_variable;
        // An empty tmp shows the script still removed itself, with /bin/rm.
        EXPECT_TRUE(fs::is_empty(run.tmp)) << path_variable;
    }
    // The planted rm never ran.
    EXPECT_FALSE(fs::exists(repo / "planted-rm-ran"));
}

// The window's libraries open files without close-on-exec; the terminal,
// and the launcher it runs, get none of them.
TEST(TerminalScript, TheTerminalGetsOnlyTheThreeStandardStreams) {
    SystemRun run;
    install_stand_in(run.dir / "bin", "x-terminal-emulator", "fds descriptors");
    ScopedEnv path("PATH", (run.dir / "bin").string());
    int stray[2];
    // pipe does not set close-on-exec, so these two descriptors stand for ones a library leaves
    // open.
    ASSERT_EQ(::pipe(stray), 0);
    ASSERT_EQ(run.open("x", {"--path", "/w"}), "");
    ASSERT_TRUE(wait_for_file(run.dir / "bin" / "descriptors", std::chrono::seconds(60)));
    // Only 0, 1 and 2 reached the terminal, so the pipe's descriptors were closed before it
    // started.
    EXPECT_EQ(read_file(run.dir / "bin" / "descriptors"), "0\n1\n2\n");
    ::close(stray[0]);
    ::close(stray[1]);
}
