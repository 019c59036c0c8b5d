#include "cache_clean/cache_clean.hpp"

#include <gtest/gtest.h>

#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

// Only an exact lowercase ".ps1" ending selects powershell, and ".ps1" alone counts.
// "VANTREL.PS1", "ps1" with no dot, a trailing space and the empty path all fall to bash. The flag
// is "--clean-global" when global is set and "--clean" otherwise.
TEST(CacheClean, InterpreterAndArgumentsFromTheScriptPath) {
    using Words = std::vector<std::string>;
    const Words ps = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File"};
    // The words are taken by value, so each case gets its own copy of the four PowerShell options
    // followed by the script and the flag.
    auto with = [](Words words, std::initializer_list<std::string> more) {
        words.insert(words.end(), more);
        return words;
    };
    struct Case {
        const char* script;
        bool global;
        CleanCommand expected;
    };
    for (const Case& c : std::vector<Case>{
             {"C:\\L\\vantrel.ps1", false, {"powershell", with(ps, {"C:\\L\\vantrel.ps1", "--clean"})}},
             {"/l/vantrel.ps1", true, {"powershell", with(ps, {"/l/vantrel.ps1", "--clean-global"})}},
             {".ps1", false, {"powershell", with(ps, {".ps1", "--clean"})}},
             {"/l/vantrel.sh", true, {"bash", {"/l/vantrel.sh", "--clean-global"}}},
             {"/l/vantrel.sh", false, {"bash", {"/l/vantrel.sh", "--clean"}}},
             {"/l/VANTREL.PS1", false, {"bash", {"/l/VANTREL.PS1", "--clean"}}},
             {"ps1", false, {"bash", {"ps1", "--clean"}}},
             {"/l/vantrel.ps1 ", false, {"bash", {"/l/vantrel.ps1 ", "--clean"}}},
             {"", false, {"bash", {"", "--clean"}}},
             // A path that would read as an interpreter option stays a path.
             {"-c", false, {"bash", {"./-c", "--clean"}}},
             {"-x.ps1", true, {"powershell", with(ps, {"./-x.ps1", "--clean-global"})}},
         }) {
        // Streaming the script makes a failing case name itself.
        EXPECT_EQ(clean_command(c.script, c.global), c.expected) << c.script;
    }
}

TEST(CacheClean, RunsTheLauncherAndJudgesItsExitCode) {
    TempDir bin;
    // The stand-in bash plays the launcher; the script itself is never read.
    const std::string script = u8string(bin / "vantrel.sh");
    struct Case {
        const char* act;  // what the launcher does
        bool global;
        Result<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"out x\\n\nerr y\nexit 0", false, std::string("x\ny")},
             {"out x\\n\nerr y\nexit 1", false, fail("Clean failed: x\ny")},
             {"exit 0", true, std::string("")},
             {"err only warnings\\n", true, std::string("only warnings\n")},
             {"exit 7", false, fail("Clean failed: ")},
#ifndef _WIN32
             {"signal 15", false, fail("Clean failed: ")},  // ended by a signal: no exit code at all
#endif
         }) {
        install_stand_in(bin.path(), "bash", c.act);
        ScopedEnv path("PATH", bin.str());
        auto result = clean_launcher_caches(script, c.global);
        ASSERT_EQ(result.ok(), c.expected.ok()) << c.act;
        EXPECT_EQ(result.ok() ? *result : result.error(), c.expected.ok() ? *c.expected : c.expected.error()) << c.act;
        // One argument after the script; the program's own folder, no workspace.
        auto record = stand_in_record(bin.path(), "bash");
        ASSERT_TRUE(record);
        // The launcher gets exactly the script and one flag, with no workspace argument.
        EXPECT_EQ(stand_in_arguments(bin.path(), "bash"),
                  (std::vector<std::string>{script, c.global ? "--clean-global" : "--clean"}));
        // The launcher runs in the program's own current folder rather than any workspace folder.
        EXPECT_EQ(record->cwd, u8string(fs::current_path()));
    }
}

TEST(CacheClean, PowerShellScriptsGoThroughPowershellOnThePath) {
    TempDir bin;
    install_stand_in(bin.path(), "powershell", "out cleaned\\n");
    {
        ScopedEnv path("PATH", bin.str());
        auto result = run_clean("/opt/l/vantrel.ps1", true);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(*result, "cleaned\n");
        EXPECT_EQ(stand_in_arguments(bin.path(), "powershell"),
                  (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", "/opt/l/vantrel.ps1",
                                            "--clean-global"}));
    }
    TempDir empty;
    ScopedEnv path("PATH", empty.str());
    // With no interpreter on PATH, the error names the interpreter that the script's ending
    // selected, as the two calls below show for each ending.
    EXPECT_EQ(run_clean("/opt/l/vantrel.ps1", false).error(), "powershell was not found on PATH");
    EXPECT_EQ(run_clean("/opt/l/vantrel.sh", false).error(), "bash was not found on PATH");
}
