#include "terminal/cache_clean.hpp"

#include <gtest/gtest.h>

#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

TEST(CacheClean, InterpreterAndArgumentsFromTheScriptPath) {
    using Words = std::vector<std::string>;
    const Words ps = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File"};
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
        EXPECT_EQ(clean_command(c.script, c.global), c.expected) << c.script;
    }
}

TEST(CacheClean, RunsTheLauncherAndJudgesItsExitCode) {
    TempDir launchers, record;
    const fs::path args_file = record / "args";
    struct Case {
        const char* body;
        bool global;
        Result<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"printf 'x\\n'; printf 'y' >&2; exit 0", false, std::string("x\ny")},
             {"printf 'x\\n'; printf 'y' >&2; exit 1", false, fail("Clean failed: x\ny")},
             {"exit 0", true, std::string("")},
             {"echo 'only warnings' >&2", true, std::string("only warnings\n")},
             {"exit 7", false, fail("Clean failed: ")},
             {"kill -TERM $$", false, fail("Clean failed: ")},
         }) {
        const fs::path script = launchers / "vantrel.sh";
        write_file(script, std::string("printf '%s\\n' \"$#\" \"$@\" \"$PWD\" > '") + args_file.string() + "'\n" +
                               c.body + "\n");
        auto result = clean_launcher_caches(script.string(), c.global);
        ASSERT_EQ(result.ok(), c.expected.ok()) << c.body;
        EXPECT_EQ(result.ok() ? *result : result.error(), c.expected.ok() ? *c.expected : c.expected.error())
            << c.body;
        // One argument after the script; the program's own folder, no workspace.
        EXPECT_EQ(read_file(args_file), std::string("1\n") + (c.global ? "--clean-global" : "--clean") + "\n" +
                                            fs::current_path().string() + "\n");
    }
}

TEST(CacheClean, PowerShellScriptsGoThroughPowershellOnThePath) {
    TempDir bin, record;
    write_script(bin / "powershell",
                 "printf '[%s]' \"$@\" > '" + (record / "args").string() + "'\necho cleaned\n");
    {
        ScopedEnv path("PATH", bin.str());
        auto result = run_clean("/opt/l/vantrel.ps1", true);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(*result, "cleaned\n");
        EXPECT_EQ(read_file(record / "args"),
                  "[-NoProfile][-ExecutionPolicy][Bypass][-File][/opt/l/vantrel.ps1][--clean-global]");
    }
    TempDir empty;
    ScopedEnv path("PATH", empty.str());
    EXPECT_EQ(run_clean("/opt/l/vantrel.ps1", false).error(), "No such file or directory");
    EXPECT_EQ(run_clean("/opt/l/vantrel.sh", false).error(), "No such file or directory");  // no bash either
}
