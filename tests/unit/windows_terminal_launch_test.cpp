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

const std::map<std::string, std::string> kEnv = {{"PATH", "C:\\Windows"}, {"USERNAME", "me"}, {"COMSPEC", "cmd"}};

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

void expect_round_trip(const std::string& script, const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> expected = {"-NoExit", "-File", script};
    expected.insert(expected.end(), args.begin(), args.end());

    auto wt =
        decode_windows_terminal_command_line(windows_terminal_command_line(windows_terminal_title(name), script, args));
    ASSERT_TRUE(wt.ok) << wt.error;
    EXPECT_EQ(wt.title, "Vantrel: " + name);
    ASSERT_FALSE(wt.argv.empty());
    EXPECT_EQ(wt.argv[0], "powershell");
    EXPECT_EQ(std::vector<std::string>(wt.argv.begin() + 1, wt.argv.end()), expected);

    auto console = decode_console_command_line(console_command_line(script, args), kEnv);
    ASSERT_TRUE(console.ok) << console.error;
    EXPECT_EQ(console.argv[0], "powershell.exe");
    EXPECT_EQ(std::vector<std::string>(console.argv.begin() + 1, console.argv.end()), expected);
}

struct FakeStarter : platform::WindowsTerminalStarter {
    bool installed = false;
    Status start_result = ok_status();
    std::vector<std::string> started;
    int probes = 0;
    bool windows_terminal_installed() override {
        ++probes;
        return installed;
    }
    Status start_visible(const std::string& line) override {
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
    for (const auto& word : kHostileWords) {
        auto argv = split_windows_command_line("p.exe " + platform::quote_windows_argument(word));
        ASSERT_EQ(argv.size(), 2u) << word;
        EXPECT_EQ(argv[1], word);
    }
}

TEST(WindowsTerminalLaunch, BuildsBothFormsForAPlainLaunch) {
    std::vector<std::string> args = {"--path", "C:\\ws", "--launch", "default"};
    EXPECT_EQ(windows_terminal_command_line(windows_terminal_title("default"), "C:\\L\\vantrel.ps1", args),
              "wt.exe new-tab --title \"Vantrel: default\" -- powershell -NoExit -File C:\\L\\vantrel.ps1 --path "
              "C:\\ws --launch default");
    EXPECT_EQ(console_command_line("C:\\L\\vantrel.ps1", args),
              "cmd.exe /d /v:off /c start powershell.exe -NoExit -File C:\\L\\vantrel.ps1 --path C:\\ws --launch "
              "default");
}

TEST(WindowsTerminalLaunch, EveryHostileWordComesBackExactly) {
    for (const auto& word : kHostileWords) {
        SCOPED_TRACE(word);
        expect_round_trip(word, word, {"--path", word, "--launch", word, "--", word});
    }
}

TEST(WindowsTerminalLaunch, RandomWordsComeBackExactly) {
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
        if (HasFailure()) return;
    }
}

TEST(WindowsTerminalLaunch, ChoosesTheFormByTheProbeAndNeverFallsBackAfterAFailedStart) {
    std::vector<std::string> args = {"--path", "C:\\ws", "--launch", "default"};
    FakeStarter with_wt;
    with_wt.installed = true;
    EXPECT_TRUE(open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, with_wt).ok());
    ASSERT_EQ(with_wt.started.size(), 1u);
    EXPECT_TRUE(with_wt.started[0].starts_with("wt.exe new-tab"));

    FakeStarter without_wt;
    EXPECT_TRUE(open_in_windows_terminal("C:\\L\\vantrel.ps1", "default", args, without_wt).ok());
    ASSERT_EQ(without_wt.started.size(), 1u);
    EXPECT_TRUE(without_wt.started[0].starts_with("cmd.exe /d /v:off /c start powershell.exe"));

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
    for (const auto& [script, name, arg, error] :
         std::vector<std::tuple<std::string, std::string, std::string, const char*>>{
             {"C:\\L\\v.ps1\r\nx", "default", "--path", line_break_text},
             {"C:\\L\\v.ps1", "two\nlines", "--path", line_break_text},
             {"C:\\L\\v.ps1", "default", "C:\\ws\r", line_break_text},
             {"C:\\L\\v.ps1" + nul + "x", "default", "--path", nul_text},
             {"C:\\L\\v.ps1", "de" + nul + "fault", "--path", nul_text},
             {"C:\\L\\v.ps1", "default", "C:\\w" + nul + "s", nul_text},
         }) {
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
        std::string naive = "cmd.exe /d /v:off /c start powershell.exe -File " + platform::quote_windows_argument(word);
        auto decoded = decode_console_command_line(naive, kEnv);
        bool changed = !decoded.ok || decoded.argv.back() != word;
        EXPECT_TRUE(changed) << word;
    }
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
