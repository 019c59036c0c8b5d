// Drives vantrel-invoke as a separate process, as any client of the back end would.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "support/home.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;

namespace {
const std::string kTool = VANTREL_INVOKE_PATH;
}

TEST(InvokeTool, AnswersTheInitialWorkspaceByTheStartUpRule) {
    TempDir home, work;
    std::filesystem::create_directory(work / "project");
    ProcessOptions options;
    options.cwd = work.str();
    give_home(options, home.path());
    auto lines = invoke_lines(kTool, {R"({"cmd":"get_initial_workspace","args":{}})"}, options, {"project"});
    EXPECT_EQ(lines, std::vector<std::string>{R"({"ok":"project"})"});

    // A file as the argument falls back to the working directory.
    write_file(work / "file.txt", "x");
    lines = invoke_lines(kTool, {R"({"cmd":"get_initial_workspace"})"}, options, {"file.txt"});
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
    EXPECT_EQ(lines[1], R"({"ok":false})");
    EXPECT_TRUE(lines[2].starts_with(R"({"error":"request line is not JSON)")) << lines[2];
    EXPECT_EQ(
        lines[3],
        R"({"error":"invalid args `path` for command `validate_workspace_path`: command validate_workspace_path missing required key path"})");
    EXPECT_EQ(lines[4], R"({"error":"Command Load_launch not found"})");
    EXPECT_EQ(lines[5], R"({"ok":false})");
}

TEST(InvokeTool, ALineNestedTooDeeplyGetsAnErrorLineAndTheToolGoesOn) {
    TempDir work;
    std::filesystem::create_directory(work / "dir");
    ProcessOptions options;
    options.cwd = work.str();
    const std::string prefix = R"({"cmd":"validate_workspace_path","args":{"path":"dir","x":)";
    auto with_lists = [&](std::size_t depth) {
        return prefix + std::string(depth, '[') + std::string(depth, ']') + "}}";
    };
    const std::string refused = R"({"error":"request line is not JSON: too deeply nested: more than 256 levels of )"
                                R"(arrays and objects at line 1 column )" +
                                std::to_string(prefix.size() + 255) + "\"}";
    auto lines = invoke_lines(kTool,
                              {
                                  with_lists(100'000), R"({"cmd":"validate_workspace_path","args":{"path":"dir"}})",
                                  prefix + std::string(100'000, '['),
                                  with_lists(254),  // the message and its arguments are the two other levels
                              },
                              options);
    EXPECT_EQ(lines, (std::vector<std::string>{refused, R"({"ok":true})", refused, R"({"ok":true})"}));
}
