/*
 * Checks the two forms of launcher arguments built from a LaunchConfig: the word list a run passes
 * (build_launcher_args) and the words shown to the user (command_line_words, rendered by
 * command_line_text). split_agent_args breaks the agent argument text into words, and both forms
 * append those words after "--". Only the shown form carries --langs, and only the run form can
 * carry --rebuild. Both forms refuse an agent whose first character is a hyphen or one of the
 * dashes listed below, with the same error text.
 */
#include "launch/launcher_args.hpp"

#include <gtest/gtest.h>

#include "launch/command_line_text.hpp"
#include "support/printers.hpp"

using namespace vantrel;
using Words = std::vector<std::string>;

TEST(LauncherArgs, SplitsAgentArgumentsAtPlainSpacesOnly) {
    struct Case {
        std::string text;
        Words words;
    };
    // Only a plain space splits words: tab, newline and non-ASCII bytes stay inside a word. Quotes
    // join text and are dropped. A backslash escapes nothing, and an unclosed quote runs to the
    // end. A pair of quotes with nothing else gives no word at all, not an empty one.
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
    // Streaming the input text names the failing case.
    for (const auto& c : cases) EXPECT_EQ(split_agent_args(c.text), c.words) << c.text;
}

TEST(LauncherArgs, RunFormCarriesRebuildAndAgentArgumentsButNoLanguages) {
    LaunchConfig config;
    // An empty config yields only the two options, with no agent word and no "--".
    EXPECT_EQ(*build_launcher_args("C:\\ws", "default", config, false),
              (Words{"--path", "C:\\ws", "--launch", "default"}));

    config.agent = "claude";
    config.yolo = true;
    config.agent_args = "--model \"big one\"";
    config.langs = {"go", "java"};
    // Yolo makes the agent word "claude-yolo", and --rebuild comes before it. The languages are
    // left out of this form.
    EXPECT_EQ(*build_launcher_args("ws", "l", config, true),
              (Words{"--path", "ws", "--launch", "l", "--rebuild", "claude-yolo", "--", "--model", "big one"}));

    struct Agent {
        std::string agent;
        bool yolo;
        std::string args;
        Words tail;
    };
    // "bash" with no yolo adds no agent word, yet "Bash" does, so the comparison is
    // case-sensitive. An empty agent still gives an empty word. Agent arguments that are only
    // spaces give a bare "--".
    const Agent agents[] = {
        {"bash", false, "", {}}, {"bash", true, "", {"bash-yolo"}},        {"Bash", false, "", {"Bash"}},
        {"", false, "", {""}},   {"aider", false, "   ", {"aider", "--"}}, {"bash", false, "-c ls", {"--", "-c", "ls"}},
    };
    for (const auto& a : agents) {
        LaunchConfig c;
        c.agent = a.agent;
        c.yolo = a.yolo;
        c.agent_args = a.args;
        // An empty workspace and an empty name still stand as empty words after their options.
        Words expected = {"--path", "", "--launch", ""};
        expected.insert(expected.end(), a.tail.begin(), a.tail.end());
        EXPECT_EQ(*build_launcher_args("", "", c, false), expected) << a.agent << " " << a.args;
    }
}

TEST(LauncherArgs, DisplayFormOnWindowsKeepsItsPlainWords) {
    auto shown = [](const std::string& script, const std::string& workspace, const std::string& name,
                    const LaunchConfig& config) {
        return command_line_text(*command_line_words(script, workspace, name, config), Flavor::windows);
    };
    LaunchConfig config;
    // Words without spaces are shown unquoted.
    EXPECT_EQ(shown("C:\\L\\vantrel.ps1", "C:\\ws", "default", config),
              "C:\\L\\vantrel.ps1 --path C:\\ws --launch default");

    config.agent = "claude";
    config.yolo = true;
    config.agent_args = "--model \"big one\"";
    config.langs = {"go", "java"};
    // The comma is PowerShell's array operator: quoted, the languages stay one word.
    EXPECT_EQ(shown("C:\\L\\vantrel.ps1", "C:\\My Work", "web", config),
              "C:\\L\\vantrel.ps1 --path \"C:\\My Work\" --launch web --langs 'go,java' claude-yolo -- --model "
              "\"big one\"");

    config = LaunchConfig{};
    config.agent_args = "  ";
    // Empty words show as nothing between spaces, and spaces-only agent arguments still show "--".
    EXPECT_EQ(shown("C:\\s", "", "", config), "C:\\s --path  --launch  --");
}

TEST(LauncherArgs, AnAgentTakenForAnOptionIsRefusedInBothForms) {
    struct Case {
        std::string agent;
        bool yolo;
        bool refused;
    };
    // A leading space keeps a hyphen from counting, and shell-looking text such as "$(…)" is not
    // refused here.
    const Case cases[] = {
        {"--clean-global", false, true},
        {"--clean-global", true, true},
        {"-x", false, true},
        {"-", false, true},
        {"\xE2\x80\x93"
         "clean-global",
         false, true},  // dashes PowerShell reads as "-"
        {"\xE2\x80\x94x", false, true},
        {"\xE2\x80\x95x", false, true},
        {"claude", false, false},
        {"my-agent", true, false},
        {"claude$(touch y)", false, false},
        {" -x", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        LaunchConfig config;
        config.agent = c.agent;
        config.yolo = c.yolo;
        // With agent arguments set, each form would otherwise emit an agent word and "--", so the
        // refusal is what stops them.
        config.agent_args = "--model x";
        auto run = build_launcher_args("ws", "l", config, false);
        auto shown = command_line_words("s", "ws", "l", config);
        EXPECT_EQ(!run.ok(), c.refused) << c.agent;
        EXPECT_EQ(!shown.ok(), c.refused) << c.agent;
        if (c.refused) {
            // The error quotes the agent exactly as given.
            EXPECT_EQ(run.error(), "Invalid agent: " + c.agent);
            EXPECT_EQ(shown.error(), "Invalid agent: " + c.agent);
        }
    }
}
