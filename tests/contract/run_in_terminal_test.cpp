// run_in_terminal through vantrel-invoke, with stand-in terminal programs.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

const std::string kTool = VANTREL_INVOKE_PATH;

Json default_config() {
    return Json::parse(R"({"agent":"bash","agentArgs":"","yolo":false,"memory":"auto","cpus":"auto","gpu":"off",
        "embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],"hostAgentsConfig":"ro",
        "gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"",
        "brewPackages":"","snapPackages":"","env":[],"langs":[],"skipBuild":false,"noCacheVolumes":false,
        "cacheDirs":"node_modules","initScript":"","logKeep":10})");
}

struct Fixture {
    TempDir dir;
    ProcessOptions options;
    fs::path launcher;
    Fixture() {
        fs::create_directories(dir / "tmp");
        launcher = dir / "vantrel.sh";
        install_recording_stand_in(launcher);
        install_script_terminal(dir / "bin" / "x-terminal-emulator");
        options.env["PATH"] = (dir / "bin").string() + ":/usr/bin:/bin";
        options.env["TMPDIR"] = (dir / "tmp").string();
        options.cwd = dir.str();
    }
    std::string run(const Json& args) {
        auto lines = invoke_lines(kTool, {Json{{"cmd", "run_in_terminal"}, {"args", args}}.dump()}, options);
        return lines.empty() ? "" : lines[0];
    }
    std::optional<std::vector<std::string>> recorded() { return recorded_arguments(launcher); }
};

}  // namespace

TEST(RunInTerminal, EveryWordReachesTheLauncherByteForByte) {
    Fixture f;
    Json config = default_config();
    config["agent"] = "claude";
    config["yolo"] = true;
    config["agentArgs"] = "--model \"big one\" $HOME `id` \\x it's !";
    std::string workspace = (f.dir / "my work $PATH `id` \"q\" \\ ! it's\nline caf\xC3\xA9").string();
    // The terminal stand-in hands the script's path to `sh -c`, and the
    // program runs in the folder where the name would touch its files.
    const std::string name = "me $(touch pwned) `touch pwned2`";
    std::string answer = f.run({{"scriptPath", f.launcher.string()},
                                {"workspace", workspace},
                                {"launchName", name},
                                {"config", config},
                                {"rebuild", true}});
    EXPECT_EQ(answer, R"({"ok":null})");
    EXPECT_EQ(f.recorded(), (std::vector<std::string>{"--path", workspace, "--launch", name, "--rebuild",
                                                      "claude-yolo", "--", "--model", "big one", "$HOME", "`id`",
                                                      "\\x", "it's", "!"}));
    EXPECT_FALSE(fs::exists(f.dir / "pwned"));
    EXPECT_FALSE(fs::exists(f.dir / "pwned2"));
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));
}

TEST(RunInTerminal, ATemporaryFolderThatIsNotUtf8IsUsedAsItIs) {
    Fixture f;
    fs::path folder = f.dir / "t\xFF\xFE";
    fs::create_directory(folder);
    f.options.env["TMPDIR"] = folder.string();
    std::string answer = f.run({{"scriptPath", f.launcher.string()}, {"workspace", "/w"}, {"launchName", "x"},
                                {"config", default_config()}, {"rebuild", false}});
    EXPECT_EQ(answer, R"({"ok":null})");
    EXPECT_EQ(f.recorded(), (std::vector<std::string>{"--path", "/w", "--launch", "x"}));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(RunInTerminal, AnswersErrorsWithTheExactTexts) {
    Fixture f;
    Json args = {{"scriptPath", f.launcher.string()}, {"workspace", "/w"}, {"launchName", "a/b"},
                 {"config", default_config()}, {"rebuild", false}};
    EXPECT_EQ(f.run(args), R"({"error":"Launch name contains invalid characters"})");
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));

    args["launchName"] = "x";
    args["workspace"] = std::string("/tmp/w\0s", 8);
    EXPECT_EQ(f.run(args), R"({"error":"nul byte found in provided data"})");
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));

    args["workspace"] = "/w";
    f.options.env["TMPDIR"] = (f.dir / "missing").string();
    EXPECT_EQ(f.run(args), R"({"error":"No such file or directory"})");

    // No terminal program: the start error, and the script is gone again.
    f.options.env["TMPDIR"] = (f.dir / "tmp").string();
    f.options.env["PATH"] = (f.dir / "nothing-here").string();
    EXPECT_EQ(f.run(args), R"({"error":"No such file or directory"})");
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));

    args.erase("rebuild");
    EXPECT_EQ(f.run(args),
              R"({"error":"invalid args `rebuild` for command `run_in_terminal`: command run_in_terminal missing required key rebuild"})");
}
