#include "launch/launcher_args.hpp"

#include <gtest/gtest.h>

#include "support/printers.hpp"

using namespace vantrel;
using Words = std::vector<std::string>;

TEST(LauncherArgs, SplitsAgentArgumentsAtPlainSpacesOnly) {
    struct Case {
        std::string text;
        Words words;
    };
    const Case cases[] = {
        {"--model \"big one\" -v", {"--model", "big one", "-v"}},
        {"a\"\"b", {"ab"}},
        {"\"\"", {}},
        {"x\"y z\"w", {"xy zw"}},
        {"  a   b  ", {"a", "b"}},
        {"", {}},
        {"a\tb\nc\\\"d e", {"a\tb\nc\\d e"}},  // the quote opened by \" runs to the end
        {"\"open quote", {"open quote"}},
        {"caf\xC3\xA9 \xE2\x80\x83x", {"caf\xC3\xA9", "\xE2\x80\x83x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_agent_args(c.text), c.words) << c.text;
}

TEST(LauncherArgs, RunFormCarriesRebuildAndAgentArgumentsButNoLanguages) {
    LaunchConfig config;
    EXPECT_EQ(build_launcher_args("C:\\ws", "default", config, false),
              (Words{"--path", "C:\\ws", "--launch", "default"}));

    config.agent = "claude";
    config.yolo = true;
    config.agent_args = "--model \"big one\"";
    config.langs = {"go", "java"};
    EXPECT_EQ(build_launcher_args("ws", "l", config, true),
              (Words{"--path", "ws", "--launch", "l", "--rebuild", "claude-yolo", "--", "--model", "big one"}));

    struct Agent {
        std::string agent;
        bool yolo;
        std::string args;
        Words tail;
    };
    const Agent agents[] = {
        {"bash", false, "", {}}, {"bash", true, "", {"bash-yolo"}},        {"Bash", false, "", {"Bash"}},
        {"", false, "", {""}},   {"aider", false, "   ", {"aider", "--"}}, {"bash", false, "-c ls", {"--", "-c", "ls"}},
    };
    for (const auto& a : agents) {
        LaunchConfig c;
        c.agent = a.agent;
        c.yolo = a.yolo;
        c.agent_args = a.args;
        Words expected = {"--path", "", "--launch", ""};
        expected.insert(expected.end(), a.tail.begin(), a.tail.end());
        EXPECT_EQ(build_launcher_args("", "", c, false), expected) << a.agent << " " << a.args;
    }
}

TEST(LauncherArgs, DisplayFormQuotesWordsWithSpacesOrQuotes) {
    LaunchConfig config;
    EXPECT_EQ(build_command_line("C:\\L\\vantrel.ps1", "C:\\ws", "default", config),
              "C:\\L\\vantrel.ps1 --path C:\\ws --launch default");

    config.agent = "claude";
    config.yolo = true;
    config.agent_args = "--model \"big one\"";
    config.langs = {"go", "java"};
    EXPECT_EQ(build_command_line("/opt/vantrel.sh", "C:\\My Work", "a\"b", config),
              "/opt/vantrel.sh --path \"C:\\My Work\" --launch \"a\\\"b\" --langs go,java claude-yolo -- --model "
              "\"big one\"");

    config = LaunchConfig{};
    config.agent_args = "  ";
    EXPECT_EQ(build_command_line("s", "", "", config), "s --path  --launch  --");

    EXPECT_EQ(quote_command_word(""), "");
    EXPECT_EQ(quote_command_word("a\\b\tc"), "a\\b\tc");
    EXPECT_EQ(quote_command_word("\""), "\"\\\"\"");
    EXPECT_EQ(quote_command_word("C:\\My Work\\"), "\"C:\\My Work\\\"");
}
