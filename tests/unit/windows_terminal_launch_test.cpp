/*
 * Tests how a launch script, a tab name and arguments become either a Windows Terminal new-tab
 * line or a cmd.exe start line. Each built line is decoded back by the test decoders, and every
 * word must come back exactly. FakeStarter overrides the starter's calls: it answers the install
 * probe, returns a fixed system folder, and records each program and line it is asked to start.
 * That lets tests see which form open_in_windows_terminal chose, that refused input starts
 * nothing, and that a failed start is not retried another way.
 */
#include "windows_terminal/windows_terminal_launch.hpp"

#include <gtest/gtest.h>

#include <random>

#include "platform/windows_quoting.hpp"
#include "support/windows_command_decoders.hpp"

using namespace vantrel;
using vantrel::test::decode_console_command_line;
using vantrel::test::decode_windows_terminal_command_line;
using vantrel::test::split_windows_command_line;

namespace {

// The environment the console decoder sees. With PATH and USERNAME set, a word such as %PATH% that
// cmd expanded would come back changed and fail the round trip.
const std::map<std::string, std::string> kEnv = {{"PATH", "C:\\Windows"}, {"USERNAME", "me"}, {"COMSPEC", "cmd"}};

// These words break naive joining: empty, trailing backslashes, lone and escaped quotes, cmd
// operators, caret, percent and exclamation forms, tabs, edge spaces, PowerShell quoting
// characters, and multi-byte UTF-8 up to four bytes.
const std::vector<std::string> kHostileWords = {
    "",
    "plain",
    "C:\\My Work\\",
    "C:\\My Work\\\\",
    "a\"b",
    "\"",
    "\\\"",
    "\\\\\"\\",
    "semi;colon",
    "a\\;b",
    ";",
    "\\;",
    "&& calc.exe",
    "a|b",
    "<in >out",
    "^caret^",
    "^",
    "%PATH%",
    "%PATH:a=b%",
    "%~0",
    "%",
    "100%",
    "50% of %USERNAME",
    "!PATH!",
    "(paren)",
    "tab\there",
    "claude\t--path\tC:\\Users\\x",
    "\t",
    "  spaces  ",
    "$(Get-Item) `backtick` 'single'",
    "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x90\xB3",
    "\"quoted words\" & \"more\"",
    "end\\",
};

const std::string kSystem = "C:\\Windows\\system32";
// Built once from kSystem and shared as the default programs for every round trip.
const ConsolePrograms kPrograms = console_programs(kSystem);

// Builds both forms for one launch and decodes each. After the program, each form must give
// exactly -NoExit -File script followed by args in order. The tab title must be the name behind
// the fixed prefix.
void expect_round_trip(const std::string& script, const std::string& name, const std::vector<std::string>& args,
                       const ConsolePrograms& programs = kPrograms) {
    std::vector<std::string> expected = {"-NoExit", "-File", script};
    expected.insert(expected.end(), args.begin(), args.end());

    auto wt =
        decode_windows_terminal_command_line(windows_terminal_command_line(windows_terminal_title(name), script, args));
    ASSERT_TRUE(wt.ok) << wt.error;
    EXPECT_EQ(wt.title, "Vantrel: " + name);
    // Checked before argv[0] is read.
    ASSERT_FALSE(wt.argv.empty());
    EXPECT_EQ(wt.argv[0], "powershell");
    EXPECT_EQ(std::vector<std::string>(wt.argv.begin() + 1, wt.argv.end()), expected);

    auto console = decode_console_command_line(console_command_line(programs, script, args), kEnv);
    ASSERT_TRUE(console.ok) << console.error;
    EXPECT_EQ(console.program, programs.cmd);
    EXPECT_EQ(console.argv[0], programs.powershell);
    EXPECT_EQ(std::vector<std::string>(console.argv.begin() + 1, console.argv.end()), expected);
}

// probes counts install checks, so a test can prove input was refused before any probe. Every
// start_visible call returns start_result.
struct FakeStarter : platform::WindowsTerminalStarter {
    bool installed = false;
    Status start_result = ok_status();
    std::vector<std::string> programs;
    std::vector<std::string> started;
    int probes = 0;
    bool windows_terminal_installed() override {
        ++probes;
        return installed;
    }
    Result<std::string> system_folder() override { return kSystem; }
    Status start_visible(const std::string& program, const std::string& line) override {
        programs.push_back(program);
        started.push_back(line);
        return start_result;
    }
};

}  // namespace

TEST(WindowsQuoting, FollowsTheStandardRule) {
    struct Case {
        const char* word;
        const char* quoted;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", "plain"},
             {"", "\"\""},
             {"C:\\My Work\\", "\"C:\\My Work\\\\\""},
             {"a\"b", "\"a\\\"b\""},
             {"back\\\\slash", "back\\\\slash"},
             {"x\\\"y", "\"x\\\\\\\"y\""},
             {"tab\tx", "\"tab\tx\""},
         }) {
        EXPECT_EQ(platform::quote_windows_argument(c.word), c.quoted) << c.word;
    }
    // Each hostile word, quoted after a program name, must split into exactly two words, the
    // second equal to the input.
    for (const auto& word : kHostileWords) {
        auto argv = split_windows_command_line("p.exe " + platform::quote_windows_argument(word));
        ASSERT_EQ(argv.size(), 2u) << word;
        EXPECT_EQ(argv[1], word);
    }
}

TEST(WindowsTerminalLaunch, BuildsBothFormsForAPlainLaunch) {
    std::vector<std::string> args = {"--path", "C:\\ws", "--launch", "default"};
    // Only the title has a space, so only it is quoted; the path and plain flags stay bare.
    EXPECT_EQ(windows_terminal_command_line(windows_terminal_title("default"), "C:\\L\\vantrel.ps1", args),
              "wt.exe new-tab --title \"Vantrel: default\" -- powershell -NoExit -File C:\\L\\vantrel.ps1 --path "
              "C:\\ws --launch default");
    EXPECT_EQ(console_command_line(kPrograms, "C:\\L\\vantrel.ps1", args),
              "C:\\Windows\\system32\\cmd.exe /d /v:off /c start "
              "C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe -NoExit -File C:\\L\\vantrel.ps1 "
              "--path C:\\ws --launch default");
}

TEST(WindowsTerminalLaunch, CmdAndPowerShellComeFromTheSystemFolder) {
    // A system folder given with or without a trailing backslash yields the same two paths.
    for (const std::string& folder : {std::string("C:\\Windows\\system32"), std::string("C:\\Windows\\system32\\")}) {
        EXPECT_EQ(console_programs(folder),
                  (ConsolePrograms{"C:\\Windows\\system32\\cmd.exe",
                                   "C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe"}));
    }
    // A system folder whose path needs quotes: `start` must not take the
    // program for the window's title.
    const ConsolePrograms odd = console_programs("D:\\Win Dows (x)\\System32");
    expect_round_trip("C:\\L\\vantrel.ps1", "default", {"--path", "C:\\ws & co"}, odd);
    // Once the cmd.exe path needs quotes, the line gives start an explicit empty title ahead of
    // the program.
    EXPECT_TRUE(console_command_line(odd, "s", {})
                    .starts_with("\"D:\\Win Dows (x)\\System32\\cmd.exe\" /d /v:off /c start ^\"^\" "));
}

TEST(WindowsTerminalLaunch, CountsTheCommandLineAsWindowsDoes) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    // Lengths are UTF-16 units, not bytes: café is 5 bytes but 4 units, the euro sign 3 bytes but
    // 1 unit, and the whale emoji 4 bytes but a surrogate pair of 2.
    for (const Case& c : std::vector<Case>{
             {"", 0}, {"abc", 3}, {"caf\xC3\xA9", 4}, {"\xE2\x82\xAC", 1}, {"\xF0\x9F\x90\xB3", 2},  // a surrogate pair
         }) {
        EXPECT_EQ(windows_text_length(c.text), c.units) << c.text;
    }
}

// cmd.exe takes at most 8,191 characters: a longer line opened nothing and
// said nothing. Windows Terminal has no such limit.
TEST(WindowsTerminalLaunch, RefusesACmdLineOverCmdsLimitWithAClearError) {
    const std::vector<std::string> base = {"--path", "C:\\ws", "--launch", "default", "--"};
    // This line is all ASCII, so its byte size equals its UTF-16 length.
    const std::size_t base_length = console_command_line(kPrograms, "C:\\L\\vantrel.ps1", base).size();
    // Each appended unit adds one UTF-16 unit and needs no quoting, so the line lands exactly on
    // length. For 8191 with é, the word holds 8191 - base_length - 1 characters, twice that many
    // bytes.
    auto args_of_length = [&](std::size_t length, const std::string& unit) {
        std::vector<std::string> args = base;
        std::string word;
        // One space before the word; each unit one UTF-16 unit.
        while (base_length + 1 + windows_text_length(word) < length) word += unit;
        args.push_back(word);
        return args;
    };
    // The é run checks that the limit counts UTF-16 units: the same length in units is nearly
    // twice as many bytes.
    for (const std::string& unit : {std::string("a"), std::string("\xC3\xA9")}) {
        // 8191 is the last accepted length; both 8192 and 20000 must be refused with the actual
        // length in the message.
        for (const auto& [length, refused] :
             std::vector<std::pair<std::size_t, bool>>{{8191, false}, {8192, true}, {20000, true}}) {
            auto args = args_of_length(length, unit);
            ASSERT_EQ(windows_text_length(console_command_line(kPrograms, "C:\\L\\vantrel.ps1", args)), length);
            FakeStarter starter;
            auto status = open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, starter);
            if (refused) {
                EXPECT_EQ(status.ok() ? "" : status.error(),
                          "The launch command is too long for cmd.exe: " + std::to_string(length) +
                              " characters, the limit is 8191");
                EXPECT_TRUE(starter.started.empty());
            } else {
                EXPECT_TRUE(status.ok());
                // An accepted line starts cmd.exe exactly once.
                EXPECT_EQ(starter.programs, std::vector<std::string>{kPrograms.cmd});
            }
            // Windows Terminal takes the same words.
            FakeStarter with_wt;
            with_wt.installed = true;
            // The same words succeed through Windows Terminal at every length, over the cmd limit
            // included.
            EXPECT_TRUE(open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, with_wt).ok());
        }
    }
}

TEST(WindowsTerminalLaunch, EveryHostileWordComesBackExactly) {
    for (const auto& word : kHostileWords) {
        SCOPED_TRACE(word);
        // Each hostile word serves at once as script path, tab name and every argument.
        expect_round_trip(word, word, {"--path", word, "--launch", word, "--", word});
    }
}

TEST(WindowsTerminalLaunch, RandomWordsComeBackExactly) {
    // The two bytes of é are in the alphabet; drawing either one appends the whole é sequence, so
    // words stay valid UTF-8. The fixed seed makes every run draw the same words.
    const std::string alphabet = "ab \t\"\\;&|<>^%!()$'`,=~:*?/.\xC3\xA9";
    std::mt19937 rng(20261216);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> words(1 + rng() % 5);
        for (auto& word : words) {
            std::size_t length = rng() % 9;
            for (std::size_t k = 0; k < length; ++k) {
                char c = alphabet[rng() % alphabet.size()];
                if (static_cast<unsigned char>(c) >= 0x80)
                    word += "\xC3\xA9";
                else
                    word += c;
            }
        }
        std::string script = words[0];
        std::vector<std::string> args(words.begin() + 1, words.end());
        SCOPED_TRACE(::testing::PrintToString(words));
        expect_round_trip(script, script, args);
        // Stops at the first failing round, so one bad word does not flood the output.
        if (HasFailure()) return;
    }
}

// The probe picks the form: installed gives wt.exe, otherwise cmd.exe from the system folder with
// the exact console line. When a Windows Terminal start fails, its error is returned and only one
// start is recorded, so nothing falls back to cmd.exe.
TEST(WindowsTerminalLaunch, ChoosesTheFormByTheProbeAndNeverFallsBackAfterAFailedStart) {
    std::vector<std::string> args = {"--path", "C:\\ws", "--launch", "default"};
    FakeStarter with_wt;
    with_wt.installed = true;
    EXPECT_TRUE(open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, with_wt).ok());
    ASSERT_EQ(with_wt.started.size(), 1u);
    EXPECT_EQ(with_wt.programs, std::vector<std::string>{"wt.exe"});
    EXPECT_TRUE(with_wt.started[0].starts_with("wt.exe new-tab"));

    FakeStarter without_wt;
    EXPECT_TRUE(open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, without_wt).ok());
    ASSERT_EQ(without_wt.started.size(), 1u);
    EXPECT_EQ(without_wt.programs, std::vector<std::string>{kPrograms.cmd});
    EXPECT_EQ(without_wt.started[0], console_command_line(kPrograms, "C:\\L\\vantrel.ps1", args));

    FakeStarter failing;
    failing.installed = true;
    failing.start_result = fail("The system cannot find the file specified.");
    auto status = open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, failing);
    EXPECT_EQ(status.error(), "The system cannot find the file specified.");
    EXPECT_EQ(failing.started.size(), 1u);
}

TEST(WindowsTerminalLaunch, RefusesNulBytesAndLineBreaksBeforeStartingAnything) {
    const std::string nul(1, '\0');
    const char* const nul_text = "nul byte found in provided data";
    const char* const line_break_text = "Launch arguments cannot contain a line break";
    // Covers CRLF, a lone LF and a lone CR, plus a NUL byte in the script, the name and an
    // argument.
    for (const auto& [script, name, arg, error] :
         std::vector<std::tuple<std::string, std::string, std::string, const char*>>{
             {"C:\\L\\v.ps1\r\nx", "default", "--path", line_break_text},
             {"C:\\L\\v.ps1", "two\nlines", "--path", line_break_text},
             {"C:\\L\\v.ps1", "default", "C:\\ws\r", line_break_text},
             {"C:\\L\\v.ps1" + nul + "x", "default", "--path", nul_text},
             {"C:\\L\\v.ps1", "de" + nul + "fault", "--path", nul_text},
             {"C:\\L\\v.ps1", "default", "C:\\w" + nul + "s", nul_text},
         }) {
        // For both probe answers, refusal must come with zero probes and nothing started.
        for (bool installed : {true, false}) {
            FakeStarter starter;
            starter.installed = installed;
            auto status = open_in_windows_terminal(script, name, {"--path", arg}, starter);
            EXPECT_EQ(status.ok() ? "" : status.error(), error);
            EXPECT_EQ(starter.probes, 0);
            EXPECT_TRUE(starter.started.empty());
        }
    }
}

TEST(WindowsTerminalLaunch, DecodersCatchNaivelyBuiltLines) {
    // The decoders must fail lines that a plain join would produce.
    for (const char* word : {"a\"&calc", "x|y", "%PATH%", "%PATH:a=b%", "end^"}) {
        // A word quoted only for argument splitting, with no cmd escaping, must either fail to
        // decode or come back altered.
        std::string naive = "cmd.exe /d /v:off /c start powershell.exe -File " + platform::quote_windows_argument(word);
        // (The decoder takes these names as they are: only the escaping is
        // under test.)
        auto decoded = decode_console_command_line(naive, kEnv);
        bool changed = !decoded.ok || decoded.argv.back() != word;
        EXPECT_TRUE(changed) << word;
    }
    // A quoted semicolon left as is must be rejected by the Windows Terminal decoder.
    auto wt = decode_windows_terminal_command_line("wt.exe new-tab --title t -- powershell -File \"a;b\"");
    EXPECT_FALSE(wt.ok);
    // Windows Terminal leaves a word with a tab but no space bare, so the
    // child splits it.
    wt = decode_windows_terminal_command_line("wt.exe new-tab --title t -- powershell -File \"a\tb\"");
    ASSERT_TRUE(wt.ok);
    EXPECT_EQ(wt.argv, (std::vector<std::string>{"powershell", "-File", "a", "b"}));
    wt = decode_windows_terminal_command_line("wt.exe new-tab --title t -- powershell -File \"a \\\"b\\\" c\"");
    ASSERT_TRUE(wt.ok);
    EXPECT_NE(wt.argv.back(), "a \"b\" c");  // the rebuild drops the inner escapes
}
