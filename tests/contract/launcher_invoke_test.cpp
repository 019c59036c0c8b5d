// Launcher discovery, profiles, cache clearing and the engine probe through
// a copy of vantrel-invoke placed below a stand-in launcher.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "support/file_system.hpp"
#include "support/home.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#ifndef _WIN32
#include "support/pipe_guard.hpp"
#endif

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {
// The built tool's own path; tests that need a launcher next to the tool run a copy from
// `install_tool` instead, while the others run it in place.
const std::string kTool = VANTREL_INVOKE_PATH;

// <root>/tools/bin/vantrel-invoke, a copy of the real tool.
fs::path install_tool(const fs::path& root) {
    const fs::path tool = root / "tools" / "bin" / program_file_name("vantrel-invoke");
    fs::create_directories(tool.parent_path());
    // Discovery looks upward from the copy: the script path answered in the first test is
    // `<root>/tools/vantrel.sh`, the folder above the tool's own `bin`.
    fs::copy_file(u8path(kTool), tool);
    return tool;
}
}  // namespace

TEST(LauncherInvoke, FindsTheLauncherItsVersionScriptAndProfiles) {
    TempDir root, home, workspace, bin;
    const fs::path tool = install_tool(root.path());
    const fs::path launcher = root / "tools";
    write_file(launcher / "vantrel.sh", "");
    // bash, the script's interpreter, plays the launcher.
    install_stand_in(bin.path(), "bash", "out cleaning\\n\nerr done\\n");
    // The trailing CRLF is trimmed: the answer is exactly "1.4.2".
    write_file(launcher / "VERSION.txt", "1.4.2\r\n");
    // One launcher folder named `config.gpu.node` yields two global profiles, gpu and node, in
    // that order.
    fs::create_directory(launcher / "config.gpu.node");
    // Profiles under the home's `.vantrel` are answered with scope "user", and those under the
    // workspace's with scope "project"; a name found in two scopes is listed once per scope.
    fs::create_directories(home / ".vantrel" / "config.gpu");
    fs::create_directories(workspace / ".vantrel" / "config.node");
    ProcessOptions options;
    options.cwd = workspace.str();
    options.env["PATH"] = bin.str();
    give_home(options, home.path());
    const std::string script = (launcher / "vantrel.sh").string();

    // Each request gets exactly one answer line, in request order, so `lines[i]` answers the i-th
    // request.
    auto lines = invoke_lines(tool.string(),
                              {
                                  invoke_request("get_vantrel_version"),
                                  invoke_request("get_vantrel_script_path"),
                                  invoke_request("discover_profiles", {{"workspace", workspace.str()}}),
                                  invoke_request("discover_profiles", {{"workspace", ""}}),
                                  invoke_request("discover_profiles", {}),
                                  invoke_request("run_clean", {{"scriptPath", script}, {"global", true}}),
                                  invoke_request("run_clean", {{"scriptPath", script}, {"global", "yes"}}),
                              },
                              options);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], R"({"ok":"1.4.2"})");
    EXPECT_EQ(lines[1], "{\"ok\":" + json_string_literal(script) + "}");
    EXPECT_EQ(lines[2], R"({"ok":[{"name":"gpu","scope":"global"},{"name":"node","scope":"global"},)"
                        R"({"name":"gpu","scope":"user"},{"name":"node","scope":"project"}]})");
    // An empty workspace string is accepted and only drops the project entries, while an absent
    // key (next line) is an argument error.
    EXPECT_EQ(lines[3], R"({"ok":[{"name":"gpu","scope":"global"},{"name":"node","scope":"global"},)"
                        R"({"name":"gpu","scope":"user"}]})");
    EXPECT_EQ(lines[4], R"({"error":"invalid args `workspace` for command `discover_profiles`: command )"
                        R"(discover_profiles missing required key workspace"})");
    EXPECT_EQ(lines[5], R"({"ok":"cleaning\ndone\n"})");
    // `global: true` adds `--clean-global` after the script path.
    EXPECT_EQ(stand_in_arguments(bin.path(), "bash"), (std::vector<std::string>{script, "--clean-global"}));
    // JSON types are checked strictly: the string "yes" is not taken as a boolean.
    EXPECT_EQ(lines[6], R"({"error":"invalid args `global` for command `run_clean`: invalid type: string \"yes\", )"
                        R"(expected a boolean"})");
}

TEST(LauncherInvoke, WithoutALauncherAnswersUnknownAndTheMissingScriptError) {
    TempDir root, home;
    const fs::path tool = install_tool(root.path());
    // A user profile with no launcher anywhere, to show profile discovery does not depend on
    // finding one.
    fs::create_directories(home / ".vantrel" / "config.mine");
    ProcessOptions options;
    give_home(options, home.path());
    const std::string gone = (root / "gone.sh").string();
    auto lines = invoke_lines(tool.string(),
                              {
                                  invoke_request("get_vantrel_version"),
                                  invoke_request("get_vantrel_script_path"),
                                  invoke_request("discover_profiles", {{"workspace", (root / "nowhere").string()}}),
                                  invoke_request("run_clean", {{"scriptPath", gone}, {"global", false}}),
                              },
                              options);
    ASSERT_EQ(lines.size(), 4u);
    // With no launcher found, the version is the string "unknown" rather than an error, while the
    // script path request fails.
    EXPECT_EQ(lines[0], R"({"ok":"unknown"})");
    EXPECT_EQ(lines[1], R"({"error":"Could not find vantrel launcher script"})");
    // A workspace that does not exist adds no project profiles and no error.
    EXPECT_EQ(lines[2], R"({"ok":[{"name":"mine","scope":"user"}]})");
#ifdef _WIN32
    // No bash here: the error names what is missing.
    EXPECT_EQ(lines[3], R"({"error":"bash was not found on PATH"})");
#else
    // Here PATH is inherited, so a real bash runs the missing script and its stderr is passed on
    // after "Clean failed: ".
    EXPECT_EQ(lines[3], "{\"error\":\"Clean failed: bash: " + gone + ": No such file or directory\\n\"}");
#endif
}

TEST(LauncherInvoke, ReportsTheContainerEngine) {
    TempDir bin;
    ProcessOptions options;
    options.env["PATH"] = bin.str();
    // Its PATH holds no engine at all, so the probe answers "not running" with empty strings
    // rather than an error.
    auto lines = invoke_lines(kTool, {invoke_request("check_docker_status")}, options);
    EXPECT_EQ(lines, std::vector<std::string>{R"({"ok":{"running":false,"engine":"","version":""}})"});

    // Docker is probed first; its exit status 1 sends the probe on to podman.
    install_stand_in(bin.path(), "docker", "exit 1");
    install_stand_in(bin.path(), "podman", "out 4.9.3\\n");
    // An unknown extra argument is ignored rather than refused.
    lines = invoke_lines(kTool, {invoke_request("check_docker_status", {{"extra", 1}})}, options);
    EXPECT_EQ(lines, std::vector<std::string>{R"({"ok":{"running":true,"engine":"podman","version":"4.9.3"}})"});
    EXPECT_EQ(stand_in_arguments(bin.path(), "podman"),
              (std::vector<std::string>{"info", "--format", "{{.Version.Version}}"}));
}

TEST(LauncherInvoke, WorkspaceProfilesAreOnlyThoseInsideTheWorkspace) {
    // A repository whose .vantrel leads to the user's folder of client
    // configurations: their names must not show up as profiles.
    TempDir root, home, outside;
    const fs::path tool = install_tool(root.path());
    fs::create_directories(outside / "config.client-acme");
    const fs::path workspace = root / "ws";
    fs::create_directories(workspace);
    // The workspace's `.vantrel` is a link to a folder outside it, so the profile found through it
    // must be dropped.
    ASSERT_TRUE(make_link(outside.path(), workspace / ".vantrel"));
    ProcessOptions options;
    give_home(options, home.path());
    auto lines = invoke_lines(tool.string(),
                              {invoke_request("discover_profiles", {{"workspace", u8string(workspace)}})}, options);
    EXPECT_EQ(lines, std::vector<std::string>{R"({"ok":[]})"});
}

#ifndef _WIN32
// Windows folders hold neither pipes nor links to devices.
TEST(LauncherInvoke, AVersionFileThatIsAPipeOrADeviceAnswersUnknownAtOnce) {
    // A named pipe and two endless devices stand as the version file; reading either to its end
    // would never finish.
    for (const std::string kind : {"pipe", "/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(kind);
        TempDir home;
        const fs::path launcher = home / ".vantrel";
        write_file(launcher / "vantrel.sh", "");
        if (kind == "pipe") {
            ASSERT_TRUE(make_fifo(launcher / "VERSION.txt"));
        } else {
            fs::create_symlink(kind, launcher / "VERSION.txt");
        }
        ProcessOptions options;
        give_home(options, home.path());
        // The script path is still answered beside "unknown", so the launcher is found and only
        // its version file is passed over.
        auto lines = without_blocking_on(launcher / "VERSION.txt", [&] {
            return invoke_lines(
                kTool, {invoke_request("get_vantrel_version"), invoke_request("get_vantrel_script_path")}, options);
        });
        EXPECT_EQ(lines, (std::vector<std::string>{
                             R"({"ok":"unknown"})",
                             "{\"ok\":" + json_string_literal((launcher / "vantrel.sh").string()) + "}"}));
    }
}
#endif
