// Drives vantrel-invoke as a separate process, as any client of the back end would.
#include <gtest/gtest.h>

#include <string_view>

#include "json/json.hpp"
#include "support/home.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;

namespace {
// Path of the built tool, set by the build.
const std::string kTool = VANTREL_INVOKE_PATH;
}

TEST(InvokeTool, AnswersTheInitialWorkspaceByTheStartUpRule) {
    TempDir home, work;
    std::filesystem::create_directory(work / "project");
    ProcessOptions options;
    options.cwd = work.str();
    // Points the tool's home at an empty temporary folder instead of the user's.
    give_home(options, home.path());
    // The last list is passed as the tool's command-line arguments; a folder argument is answered
    // as given, relative to the working directory.
    auto lines = invoke_lines(kTool, {R"({"cmd":"get_initial_workspace","args":{}})"}, options, {"project"});
    EXPECT_EQ(lines, std::vector<std::string>{R"({"ok":"project"})"});

    // A file as the argument falls back to the working directory.
    write_file(work / "file.txt", "x");
    // A request without "args" is accepted for a command that needs none.
    lines = invoke_lines(kTool, {R"({"cmd":"get_initial_workspace"})"}, options, {"file.txt"});
    // The working directory is escaped as a JSON string, as the tool's answer escapes it.
    EXPECT_EQ(lines, std::vector<std::string>{"{\"ok\":" + json_string_literal(work.str()) + "}"});

    // Started from its own folder: no initial workspace.
    options.cwd = std::filesystem::path(kTool).parent_path().string();
    lines = invoke_lines(kTool, {R"({"cmd":"get_initial_workspace"})"}, options);
    EXPECT_EQ(lines, std::vector<std::string>{R"({"ok":""})"});
}

TEST(InvokeTool, AnswersEachLineInOrderAndSurvivesBadLines) {
    TempDir work;
    std::filesystem::create_directory(work / "dir");
    ProcessOptions options;
    options.cwd = work.str();
    // Six lines go to one process. Answers come back one per line in request order, and a bad line
    // gets an error answer without ending the tool.
    auto lines = invoke_lines(kTool,
                              {
                                  R"({"cmd":"validate_workspace_path","args":{"path":"dir"}})",
                                  R"({"cmd":"validate_workspace_path","args":{"path":"nope"}})",
                                  "this is not json",
                                  R"({"cmd":"validate_workspace_path","args":{}})",
                                  R"({"cmd":"Load_launch","args":{}})",
                                  R"({"cmd":"validate_workspace_path","args":{"path":""}})",
                              },
                              options);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], R"({"ok":true})");
    // A path that does not exist, like an empty one, answers false rather than an error.
    EXPECT_EQ(lines[1], R"({"ok":false})");
    // Only the start is compared, since the parser's detail follows.
    EXPECT_TRUE(lines[2].starts_with(R"({"error":"request line is not JSON)")) << lines[2];
    EXPECT_EQ(
        lines[3],
        R"({"error":"invalid args `path` for command `validate_workspace_path`: command validate_workspace_path missing required key path"})");
    // Command names are matched with their case, so "Load_launch" is unknown.
    EXPECT_EQ(lines[4], R"({"error":"Command Load_launch not found"})");
    EXPECT_EQ(lines[5], R"({"ok":false})");
}

TEST(InvokeTool, ALineNestedTooDeeplyGetsAnErrorLineAndTheToolGoesOn) {
    TempDir work;
    std::filesystem::create_directory(work / "dir");
    ProcessOptions options;
    options.cwd = work.str();
    // The prefix already opens two levels: the request object and its args object.
    const std::string prefix = R"({"cmd":"validate_workspace_path","args":{"path":"dir","x":)";
    auto with_lists = [&](std::size_t depth) {
        return prefix + std::string(depth, '[') + std::string(depth, ']') + "}}";
    };
    // Level 257 is the first refused. With two levels from the prefix, the 255th '[' opens it, and
    // counting columns from 1 it stands at prefix.size() + 255.
    const std::string refused = R"({"error":"request line is not JSON: too deeply nested: more than 256 levels of )"
                                R"(arrays and objects at line 1 column )" +
                                std::to_string(prefix.size() + 255) + "\"}";
    // Closed or unclosed, 100,000 levels get the same refusal at the same column, so the reader
    // stops at the limit. with_lists(254) reaches exactly 256 levels and is accepted, its extra
    // key x ignored.
    auto lines = invoke_lines(kTool,
                              {
                                  with_lists(100'000), R"({"cmd":"validate_workspace_path","args":{"path":"dir"}})",
                                  prefix + std::string(100'000, '['),
                                  with_lists(254),  // the message and its arguments are the two other levels
                              },
                              options);
    EXPECT_EQ(lines, (std::vector<std::string>{refused, R"({"ok":true})", refused, R"({"ok":true})"}));
}

TEST(InvokeTool, ANulByteInARequestLineIsAnsweredWithItsPlace) {
    using namespace std::string_literals;
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    const std::string request = R"({"cmd":"validate_workspace_path","args":{"path":"."}})";
    // The s suffix keeps the embedded NUL in the string; a plain literal would end there.
    auto lines = invoke_lines(kTool, {request + "\0junk"s, "\0"s, request}, options);
    const std::string refused = R"({"error":"request line is not JSON: syntax error while parsing value - invalid )"
                                R"(literal; last read: '<U+0000>'; expected )";
    // After a whole request, the NUL stands at column request.size() + 1, where the end of input
    // was due; alone it stands at column 1. The third answer shows the tool reads on after both.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         refused + "end of input at line 1 column " + std::to_string(request.size() + 1) + "\"}",
                         refused + R"('[', '{', or a literal at line 1 column 1"})", R"({"ok":true})"}));
}

TEST(InvokeTool, NumbersOfAnySizeGetTheReaderTextsNeverTheLibrarys) {
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    // Builds a full build_command_line request with the literal pasted raw as logKeep, so any
    // number token reaches the tool's reader exactly as written.
    auto build_with_log_keep = [](const std::string& literal) {
        std::string config = R"({"agent":"bash","agentArgs":"","yolo":false,"memory":"auto","cpus":"auto",)"
                             R"("gpu":"off","embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],)"
                             R"("profiles":[],"hostAgentsConfig":"ro","gitAuth":false,"yoloConfig":false,)"
                             R"("verbose":false,"skipSandboxWarning":false,"aptPackages":"","brewPackages":"",)"
                             R"("snapPackages":"","env":[],"langs":[],"skipBuild":false,"noCacheVolumes":false,)"
                             R"("cacheDirs":"node_modules","initScript":"","logKeep":)" +
                             literal + "}";
        return R"({"cmd":"build_command_line","args":{"scriptPath":"/l/vantrel.sh","workspace":"/w",)"
               R"("launchName":"a","config":)" +
               config + "}}";
    };
    // A 1 followed by 399 zeros, beyond the range of a double as well as of any integer type.
    const std::string digits400 = "1" + std::string(399, '0');
    const std::string prefix = R"({"error":"invalid args `config` for command `build_command_line`: )";
    // 18446744073709551616 is 2^64, one past the largest 64-bit unsigned value; each refusal
    // quotes the literal as written.
    auto lines = invoke_lines(kTool,
                              {build_with_log_keep("18446744073709551616"), build_with_log_keep("-" + digits400),
                               build_with_log_keep("1e999"), build_with_log_keep("7"),
                               R"({"cmd":"validate_workspace_path","args":{"path":-1e999}})"},
                              options);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  prefix + R"(invalid value: integer `18446744073709551616`, expected u32"})",
                  prefix + "invalid value: integer `-" + digits400 + R"(`, expected u32"})",
                  prefix + R"(invalid type: floating point `1e999`, expected u32"})",
                  R"({"ok":"/l/vantrel.sh --path /w --launch a"})",
                  R"({"error":"invalid args `path` for command `validate_workspace_path`: invalid type: floating )"
                  R"(point `-1e999`, expected a string"})",
              }));
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A process's address space is limited on POSIX only; AddressSanitizer
// reserves far more than the limit before main.
TEST(InvokeTool, ACommandThatRunsOutOfMemoryAnswersAndTheToolGoesOn) {
    TempDir work;
    std::filesystem::create_directory(work / "ws");
    ProcessOptions options;
    options.cwd = work.str();
    // This config has no langs key, and the run without a limit still succeeds with it.
    Json config = {{"agent", "bash"},
                   {"agentArgs", ""},
                   {"yolo", false},
                   {"memory", "auto"},
                   {"cpus", "auto"},
                   {"gpu", "off"},
                   {"embedDocker", false},
                   {"bind", "127.0.0.1"},
                   {"ports", Json::array()},
                   {"volumes", Json::array()},
                   {"profiles", Json::array()},
                   {"hostAgentsConfig", "ro"},
                   {"gitAuth", false},
                   {"yoloConfig", false},
                   {"verbose", false},
                   {"skipSandboxWarning", false},
                   {"aptPackages", ""},
                   {"brewPackages", ""},
                   {"snapPackages", ""},
                   {"env", Json::array()},
                   {"skipBuild", false},
                   {"noCacheVolumes", false},
                   {"cacheDirs", "node_modules"},
                   {"initScript", ""},
                   {"logKeep", 10}};
    Json many_words = config;
    std::string words;
    for (int i = 0; i < 1'000'000; ++i) words += "a ";
    // A million "a " pairs make 2,000,000 bytes.
    many_words["agentArgs"] = words;  // 2 MB, a million words
    Json many_ports = config;
    many_ports["ports"] = Json::array();
    // 200,000 port entries make a save whose config is far larger than usual.
    for (int i = 0; i < 200'000; ++i) many_ports["ports"].push_back({{"host", "8080"}, {"container", "80"}});
    const std::string still_there = invoke_request("validate_workspace_path", {{"path", "ws"}});
    const std::string command_line = invoke_request(
        "build_command_line",
        {{"scriptPath", "/l/vantrel.sh"}, {"workspace", "/w"}, {"launchName", "a"}, {"config", many_words}});
    const std::string save = invoke_request(
        "save_launch",
        {{"workspace", (work / "ws").string()}, {"name", "big"}, {"shared", false}, {"config", many_ports}});

    // 64 MiB of address space: the tool itself needs a fraction of it.
    auto lines = invoke_lines("bash", {command_line, still_there, save, still_there}, options,
                              {"-c", "ulimit -v 65536 && exec \"$0\"", kTool});
    // Each oversized command answers "Out of memory", and the small request after it is still
    // answered, so the tool survives the failed allocation.
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"error":"Out of memory"})", R"({"ok":true})",
                                               R"({"error":"Out of memory"})", R"({"ok":true})"}));
    // The failed save leaves no launch file behind.
    EXPECT_FALSE(std::filesystem::exists(work / "ws" / ".vantrel" / "local" / "launches" / "big.conf"));

    // Without the limit the same commands run their course.
    lines = invoke_lines(kTool, {command_line, save}, options);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(R"({"ok":"/l/vantrel.sh --path /w --launch a -- a a a)"))
        << lines[0].substr(0, 80);
    // For the save, only the absence of the memory error is checked.
    EXPECT_NE(lines[1], R"({"error":"Out of memory"})");
}
#endif
