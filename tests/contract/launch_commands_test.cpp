// The launch commands through vantrel-invoke, as the page reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "json/json.hpp"
#include "support/file_system.hpp"
#include "support/stand_ins.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

const std::string kTool = VANTREL_INVOKE_PATH;

// All 26 fields at their default values, in the order the tool writes them. Loading a launch that
// does not exist answers exactly this text.
const std::string kDefaults =
    R"({"agent":"bash","agentArgs":"","yolo":false,"memory":"auto","cpus":"auto","gpu":"off","embedDocker":false,)"
    R"("bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],"hostAgentsConfig":"ro","gitAuth":false,)"
    R"("yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"","brewPackages":"",)"
    R"("snapPackages":"","env":[],"langs":[],"skipBuild":false,"noCacheVolumes":false,"cacheDirs":"node_modules",)"
    R"("initScript":"","logKeep":10})";

// Differs from kDefaults in agent, yolo, agentArgs, memory, ports, volumes, env, langs, cacheDirs
// and logKeep, so the saved file checked below shows how each is written.
const std::string kClaude =
    R"({"agent":"claude","agentArgs":"--model \"big one\"","yolo":true,"memory":"8g","cpus":"auto","gpu":"off",)"
    R"("embedDocker":false,"bind":"127.0.0.1","ports":[{"host":"8080","container":"8080"},{"host":"3000","container":"80"}],)"
    R"("volumes":[{"source":"C:\\data","dest":"/data","mode":"rw"}],"profiles":[],"hostAgentsConfig":"ro",)"
    R"("gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"",)"
    R"("brewPackages":"","snapPackages":"","env":[{"key":"EDITOR","value":"vim","hidden":true}],)"
    R"("langs":["python","go"],"skipBuild":false,"noCacheVolumes":false,"cacheDirs":"","initScript":"","logKeep":5})";

// Swaps the 15 characters of "memory":"auto" for the given memory value.
std::string defaults_with_memory(const std::string& memory) {
    return std::string(kDefaults).replace(kDefaults.find(R"("memory":"auto")"), 15, R"("memory":")" + memory + "\"");
}

// Builds one request line, with args given as raw JSON text.
std::string call(const std::string& cmd, const std::string& args) {
    return R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
}

// A request line and the exact answer line expected for it.
struct Exchange {
    std::string request;
    std::string answer;
};

// All requests go to a single tool process in one run, so later requests see the files earlier
// ones wrote. The count is asserted before the answers are indexed.
void expect_exchanges(const std::vector<Exchange>& exchanges, const ProcessOptions& options) {
    std::vector<std::string> requests;
    for (const auto& e : exchanges) requests.push_back(e.request);
    auto lines = invoke_lines(kTool, requests, options);
    ASSERT_EQ(lines.size(), exchanges.size());
    for (std::size_t i = 0; i < exchanges.size(); ++i) EXPECT_EQ(lines[i], exchanges[i].answer) << exchanges[i].request;
}

}  // namespace

TEST(LaunchCommands, SaveLoadListThroughTheDispatcher) {
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    // A relative workspace, resolved against the tool's working directory, which is work.
    const std::string ws = R"("workspace":"ws")";
    // The same name may exist once locally and once shared. The list is sorted by name, with the
    // local entry first, and a stored config loads back exactly. A line break in agentArgs is
    // refused, so a value cannot start a line of its own such as "volume /:/h". Argument keys and
    // types are checked exactly, with no case folding and no string accepted for a boolean.
    expect_exchanges(
        {
            {call("list_launches", "{" + ws + "}"), R"({"ok":[]})"},
            {call("load_launch", "{" + ws + R"(,"name":"web","shared":false})"), R"({"ok":)" + kDefaults + "}"},
            {call("save_launch", "{" + ws + R"(,"name":"web","shared":false,"config":{}})"),
             R"({"error":"invalid args `config` for command `save_launch`: missing field `agent`"})"},
            {call("save_launch", "{" + ws + R"(,"name":"web","shared":false,"config":)" + kClaude + "}"),
             R"({"ok":null})"},
            {call("save_launch", "{" + ws + R"(,"name":"api","shared":true,"config":)" + kDefaults + "}"),
             R"({"ok":null})"},
            {call("save_launch", "{" + ws + R"(,"name":"web","shared":true,"config":)" + kDefaults + "}"),
             R"({"ok":null})"},
            {call("load_launch", "{" + ws + R"(,"name":"web","shared":false})"), R"({"ok":)" + kClaude + "}"},
            {call("list_launches", "{" + ws + "}"),
             R"({"ok":[{"name":"api","shared":true},{"name":"web","shared":false},{"name":"web","shared":true}]})"},
            {call("save_launch", "{" + ws + R"(,"name":"it's","shared":true,"config":)" + kDefaults + "}"),
             R"({"error":"Launch name contains invalid characters"})"},
            {call(
                 "save_launch",
                 R"({"workspace":"ws","name":"x","shared":true,"config":{"agent":"bash","agentArgs":"a\nvolume /:/h","yolo":false,"memory":"auto","cpus":"auto","gpu":"off","embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],"hostAgentsConfig":"ro","gitAuth":false,"yoloConfig":false,"verbose":false,"skipSandboxWarning":false,"aptPackages":"","brewPackages":"","snapPackages":"","env":[],"skipBuild":false,"noCacheVolumes":false,"cacheDirs":"node_modules","initScript":"","logKeep":10}})"),
             R"({"error":"Value of `agentArgs` cannot contain a line break"})"},
            {call("load_launch", R"({"workspace":"ws"})"),
             R"({"error":"invalid args `name` for command `load_launch`: command load_launch missing required key name"})"},
            {call("load_launch", R"({"workspace":"ws","name":"web","shared":"true"})"),
             R"({"error":"invalid args `shared` for command `load_launch`: invalid type: string \"true\", expected a boolean"})"},
            {call("list_launches", R"({"workspace":null})"),
             R"({"error":"invalid args `workspace` for command `list_launches`: invalid type: null, expected a string"})"},
            {call("list_launches", R"({"Workspace":"ws"})"),
             R"({"error":"invalid args `workspace` for command `list_launches`: command list_launches missing required key workspace"})"},
        },
        options);

    // Only settings that differ from the defaults are written. yolo turns the agent into
    // "claude-yolo", and a port whose host and container are equal is written once. A hidden env
    // entry is preceded by "# @hidden", and an empty cacheDirs is kept as an empty value because
    // its default is not empty.
    EXPECT_EQ(read_file(work / "ws" / ".vantrel" / "local" / "launches" / "web.conf"),
              "# Vantrel launch configuration\n"
              "# Auto-generated by Vantrel UI \xE2\x80\x94 manual edits are preserved on reload\n"
              "agent claude-yolo\nagent-args --model \"big one\"\nmemory 8g\ncache-dirs \nport 8080,3000:80\n"
              "volume C:\\data:/data:rw\n# @hidden\nenv EDITOR=vim\nlangs python,go\nlog-keep 5\n");
    // The local folder gets a .gitignore that ignores everything but itself.
    EXPECT_EQ(read_file(work / "ws" / ".vantrel" / "local" / ".gitignore"), "*\n!.gitignore\n");
    // The save refused for its line break created no file.
    EXPECT_FALSE(fs::exists(work / "ws" / ".vantrel" / "launches" / "x.conf"));
}

TEST(LaunchCommands, DeleteRenameMoveAnswerTheirTexts) {
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    // api exists in both places, web only locally.
    fs::create_directories(work / "ws" / ".vantrel" / "launches");
    fs::create_directories(work / "ws" / ".vantrel" / "local" / "launches");
    write_file(work / "ws" / ".vantrel" / "launches" / "api.conf", "memory 2g\n");
    write_file(work / "ws" / ".vantrel" / "local" / "launches" / "api.conf", "memory 1g\n");
    write_file(work / "ws" / ".vantrel" / "local" / "launches" / "web.conf", "memory 3g\n");
    // A move to the same place answers ok even for a name that the real move then refuses.
    // Renaming a missing launch and deleting one twice both answer ok, while a clash, ".." or an
    // empty name is refused. The last load shows the renamed and moved launch kept web's memory
    // 3g.
    expect_exchanges(
        {
            {call("move_launch", R"({"workspace":"ws","name":"api","fromShared":false,"toShared":true})"),
             R"({"error":"Launch 'api' already exists in shared launches"})"},
            {call("move_launch", R"({"workspace":"ws","name":"../x","fromShared":true,"toShared":true})"),
             R"({"ok":null})"},
            {call("move_launch", R"({"workspace":"ws","name":"../x","fromShared":true,"toShared":false})"),
             R"({"error":"Launch name contains invalid characters"})"},
            {call("rename_launch", R"({"workspace":"ws","oldName":"web","newName":"api","shared":false})"),
             R"({"error":"Launch 'api' already exists"})"},
            {call("rename_launch", R"({"workspace":"ws","oldName":"web","newName":"..","shared":false})"),
             R"({"error":"Invalid launch name"})"},
            {call("rename_launch", R"({"workspace":"ws","oldName":"web","newName":"site","shared":false})"),
             R"({"ok":null})"},
            {call("rename_launch", R"({"workspace":"ws","oldName":"gone","newName":"other","shared":false})"),
             R"({"ok":null})"},
            {call("move_launch", R"({"workspace":"ws","name":"site","fromShared":false,"toShared":true})"),
             R"({"ok":null})"},
            {call("delete_launch", R"({"workspace":"ws","name":"api","shared":true})"), R"({"ok":null})"},
            {call("delete_launch", R"({"workspace":"ws","name":"api","shared":true})"), R"({"ok":null})"},
            {call("delete_launch", R"({"workspace":"ws","name":"","shared":true})"),
             R"({"error":"Launch name cannot be empty"})"},
            {call("list_launches", R"({"workspace":"ws"})"),
             R"({"ok":[{"name":"api","shared":false},{"name":"site","shared":true}]})"},
            {call("load_launch", R"({"workspace":"ws","name":"site","shared":true})"),
             R"({"ok":)" + defaults_with_memory("3g") + "}"},
        },
        options);
}

TEST(LaunchCommands, BuildCommandLineShowsTheDisplayForm) {
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
#ifdef _WIN32
    // Text for PowerShell: its plain words as they are.
    const std::string plain = R"({"ok":"C:\\L\\vantrel.ps1 --path C:\\ws --launch default"})";
    // PowerShell takes plain words as they are; a word with a space is double-quoted, while the
    // name holding a quote and the comma word are single-quoted.
    const std::string spaced =
        R"({"ok":"C:\\L\\vantrel.ps1 --path \"C:\\My Work\" --launch 'a\"b' --langs 'python,go' claude-yolo -- --model \"big one\""})";
    const std::string script = R"("C:\\L\\vantrel.ps1")";
    const std::string workspace = R"("C:\\ws")";
    const std::string spaced_workspace = R"("C:\\My Work")";
#else
    // Text for bash.
    const std::string plain = R"({"ok":"/opt/vantrel.sh --path /home/me/ws --launch default"})";
    // bash double-quotes the name a"b with its quote escaped by a backslash.
    const std::string spaced =
        R"({"ok":"/opt/vantrel.sh --path \"/home/me/My Work\" --launch \"a\\\"b\" --langs python,go claude-yolo -- --model \"big one\""})";
    const std::string script = R"("/opt/vantrel.sh")";
    const std::string workspace = R"("/home/me/ws")";
    const std::string spaced_workspace = R"("/home/me/My Work")";
#endif
    // Of kClaude's settings, only langs and the agent words appear in the line. With scriptPath
    // missing, the error names it even though the config {} is incomplete too. An empty array for
    // config is read by position and refused for its length.
    expect_exchanges(
        {
            {call("build_command_line", R"({"scriptPath":)" + script + R"(,"workspace":)" + workspace +
                                            R"(,"launchName":"default","config":)" + kDefaults + "}"),
             plain},
            {call("build_command_line", R"({"scriptPath":)" + script + R"(,"workspace":)" + spaced_workspace +
                                            R"(,"launchName":"a\"b","config":)" + kClaude + "}"),
             spaced},
            {call("build_command_line", R"({"scriptPath":"s","workspace":"w","launchName":"l"})"),
             R"({"error":"invalid args `config` for command `build_command_line`: command build_command_line missing required key config"})"},
            {call("build_command_line", R"({"scriptPath":"s","workspace":"w","launchName":"l","config":[]})"),
             R"({"error":"invalid args `config` for command `build_command_line`: invalid length 0, expected struct LaunchConfig with 26 elements"})"},
            {call("build_command_line", R"({"workspace":"w","launchName":"l","config":{}})"),
             R"({"error":"invalid args `scriptPath` for command `build_command_line`: command build_command_line missing required key scriptPath"})"},
            // No pasted text can carry a NUL byte: refused as Run refuses it.
            {call("build_command_line",
                  R"({"scriptPath":"s","workspace":"w\u0000x","launchName":"l","config":)" + kDefaults + "}"),
             R"({"error":"nul byte found in provided data"})"},
        },
        options);
    // Building the line writes nothing into the working directory.
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST(LaunchCommands, AnAgentThatWouldBeReadAsALauncherOptionIsRefused) {
    // A launch file that says "agent --clean-global": the form's select
    // shows a blank, and the launcher would read the word as its option.
    TempDir work;
    const fs::path bin = work / "bin";
    fs::create_directories(work / "tmp");
    for (const char* program : {"x-terminal-emulator", "where", "wt", "powershell", "cmd"})
        install_stand_in(bin, program);
    ProcessOptions options;
    options.cwd = work.str();
    options.env["PATH"] = u8string(bin);
    // Any script file written for the terminal would land in work/tmp, which is checked empty at
    // the end.
    options.env["TMPDIR"] = u8string(work / "tmp");
    std::string config = kDefaults;
    // Replaces the 14 characters of "agent":"bash"; the yolo variant below replaces the 12 of
    // "yolo":false.
    config.replace(config.find(R"("agent":"bash")"), 14, R"("agent":"--clean-global")");
    const std::string launch = R"({"scriptPath":"vantrel.sh","workspace":"ws","launchName":"default","config":)";
    std::string yolo = config;
    yolo.replace(yolo.find(R"("yolo":false)"), 12, R"("yolo":true)");
    // The agent is refused before any terminal starts, also with yolo, where the error still names
    // the agent as configured.
    expect_exchanges(
        {
            {call("build_command_line", launch + config + "}"), R"({"error":"Invalid agent: --clean-global"})"},
            {call("run_in_terminal", launch + config + R"(,"rebuild":false})"),
             R"({"error":"Invalid agent: --clean-global"})"},
            {call("run_in_terminal", launch + yolo + R"(,"rebuild":true})"),
             R"({"error":"Invalid agent: --clean-global"})"},
        },
        options);
    for (const char* program : {"x-terminal-emulator", "where", "wt", "powershell", "cmd"})
        EXPECT_FALSE(stand_in_record(bin, program)) << program;
    EXPECT_TRUE(fs::is_empty(work / "tmp"));
}

TEST(LaunchCommands, NamesWindowsCannotHoldAreRefusedForNewLaunchesOnly) {
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    // The local launch folder, where web already exists.
    const fs::path local = work / "ws" / ".vantrel" / "local" / "launches";
    fs::create_directories(local);
    write_file(local / "web.conf", "memory 3g\n");
    const std::string reserved = R"({"error":"Launch name is reserved on Windows"})";
    std::vector<Exchange> exchanges;
    // Reserved device names are matched without case and with any extension, and names ending in a
    // dot or a space are refused too. Each is tried both as a new save and as a rename target.
    for (const char* name :
         {"CON", "con.txt", "Nul.tar.gz", "aux", "prn", "COM1", "lpt9", "COM\u00b9", "nul .x", "web.", "web "}) {
        const std::string quoted = json_string_literal(name);
        exchanges.push_back({call("save_launch", R"({"workspace":"ws","name":)" + quoted +
                                                     R"(,"shared":true,"config":)" + kDefaults + "}"),
                             reserved});
        exchanges.push_back(
            {call("rename_launch", R"({"workspace":"ws","oldName":"web","newName":)" + quoted + R"(,"shared":false})"),
             reserved});
    }
    // Nothing was made or renamed: the list still holds only web.
    exchanges.push_back({call("list_launches", R"({"workspace":"ws"})"), R"({"ok":[{"name":"web","shared":false}]})"});
    expect_exchanges(exchanges, options);
    // Only web's file is in the folder.
    EXPECT_EQ(names_in(local), std::vector<std::string>{"web.conf"});
    // The refused shared saves never created the shared folder.
    EXPECT_FALSE(fs::exists(work / "ws" / ".vantrel" / "launches"));

#ifndef _WIN32
    // One already stored (committed on another system) still lists, loads,
    // moves and takes a new name.
    write_file(local / "CON.conf", "memory 5g\n");
    expect_exchanges(
        {
            {call("list_launches", R"({"workspace":"ws"})"),
             R"({"ok":[{"name":"CON","shared":false},{"name":"web","shared":false}]})"},
            {call("load_launch", R"({"workspace":"ws","name":"CON","shared":false})"),
             R"({"ok":)" +
                 std::string(kDefaults).replace(kDefaults.find(R"("memory":"auto")"), 15, R"("memory":"5g")") + "}"},
            {call("rename_launch", R"({"workspace":"ws","oldName":"CON","newName":"console","shared":false})"),
             R"({"ok":null})"},
        },
        options);
    // The rename kept the file's text as it was.
    EXPECT_EQ(read_file(local / "console.conf"), "memory 5g\n");
#endif
}

TEST(LaunchCommands, ALaunchFolderThatLinksOutOfTheWorkspaceIsRefused) {
    // The repository ships its local launch folder as a link to a folder of
    // the user's: one click on "Local" must not drop its file there, nor the
    // other way pull the user's files in.
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    fs::create_directories(work / "user-config");
    write_file(work / "user-config" / "rclone.conf", "precious");
    fs::create_directories(work / "ws" / ".vantrel" / "launches");
    fs::create_directories(work / "ws" / ".vantrel" / "local");
    write_file(work / "ws" / ".vantrel" / "launches" / "evil.conf", "agent bash\n");
    // The local launch folder becomes a link to work/user-config, outside the workspace.
    ASSERT_TRUE(make_link(work / "user-config", work / "ws" / ".vantrel" / "local" / "launches"));
    const std::string refused = R"({"error":"Launch file links outside the workspace"})";
    // Every move, rename and delete that touches the linked folder is refused, in either
    // direction. The list leaves out the linked folder's launches.
    expect_exchanges(
        {
            {call("move_launch", R"({"workspace":"ws","name":"evil","fromShared":true,"toShared":false})"), refused},
            {call("move_launch", R"({"workspace":"ws","name":"rclone","fromShared":false,"toShared":true})"), refused},
            {call("rename_launch", R"({"workspace":"ws","oldName":"rclone","newName":"x","shared":false})"), refused},
            {call("delete_launch", R"({"workspace":"ws","name":"rclone","shared":false})"), refused},
            {call("list_launches", R"({"workspace":"ws"})"), R"({"ok":[{"name":"evil","shared":true}]})"},
        },
        options);
    // The user's folder and the shared folder hold exactly what they held before.
    EXPECT_EQ(names_in(work / "user-config"), std::vector<std::string>{"rclone.conf"});
    EXPECT_EQ(read_file(work / "user-config" / "rclone.conf"), "precious");
    EXPECT_EQ(names_in(work / "ws" / ".vantrel" / "launches"), std::vector<std::string>{"evil.conf"});
}

#ifndef _WIN32
// One process asked step by step, files changed between its calls: POSIX
// pipes. The same rules run under wine in the unit tests.
TEST(LaunchCommands, ASaveNeverReplacesWhatThisProcessDidNotReadAsItNowStands) {
    TempDir work;
    ProcessOptions options;
    options.cwd = work.str();
    const fs::path shared = work / "ws" / ".vantrel" / "launches";
    fs::create_directories(shared);
    const std::string a_umlaut = "\xC3\x84", small_a_umlaut = "\xC3\xA4";
    // save and load build shared-launch requests by name.
    auto save = [&](const std::string& name, const std::string& config) {
        return call("save_launch",
                    R"({"workspace":"ws","name":")" + name + R"(","shared":true,"config":)" + config + "}");
    };
    auto load = [&](const std::string& name) {
        return call("load_launch", R"({"workspace":"ws","name":")" + name + R"(","shared":true})");
    };
    std::string big_args = kDefaults;
    // Replaces the 14 characters of "agentArgs":"" with 1,100,000 x's, whose file the tool refuses
    // as too large.
    big_args.replace(big_args.find(R"("agentArgs":"")"), 14, R"("agentArgs":")" + std::string(1'100'000, 'x') + "\"");
    struct Step {
        std::function<void()> before;  // what another program does first
        std::string request;
        std::string answer;
    };
    // The process remembers each launch as it last read it, including as absent. A save fails with
    // "changed on disk" when the file no longer matches, and succeeds after a fresh load.
    // Existence is checked on disk at save time without regard to letter case. A launch that fails
    // to load can be replaced only after a delete. After the file is made read-only, saving other
    // text is refused, while saving the defaults it already holds answers ok.
    const std::vector<Step> steps{
        {[] {}, call("list_launches", R"({"workspace":"ws"})"), R"({"ok":[]})"},
        {[] {}, load("web"), R"({"ok":)" + kDefaults + "}"},
        // Another window writes the launch that this one found absent.
        {[&] { write_file(shared / "web.conf", "memory 16g\n"); }, save("web", kClaude),
         R"({"error":"Launch 'web' was changed on disk"})"},
        {[] {}, load("web"), R"({"ok":)" + defaults_with_memory("16g") + "}"},
        {[] {}, save("web", kClaude), R"({"ok":null})"},
        // ... and then changes it again.
        {[&] { write_file(shared / "web.conf", "memory 32g\n"); }, save("web", kDefaults),
         R"({"error":"Launch 'web' was changed on disk"})"},
        // A launch made on disk after the listing, in this or another letter case.
        {[&] { write_file(shared / "api.conf", "memory 1g\n"); }, save("api", kDefaults),
         R"({"error":"Launch 'api' already exists"})"},
        {[&] { write_file(shared / "Default.conf", "memory 1g\n"); }, save("default", kDefaults),
         R"({"error":"Launch 'default' already exists"})"},
        {[&] { write_file(shared / (small_a_umlaut + ".conf"), "memory 1g\n"); }, save(a_umlaut, kDefaults),
         R"({"error":"Launch ')" + a_umlaut + R"(' already exists"})"},
        {[] {}, call("rename_launch", R"({"workspace":"ws","oldName":"api","newName":"DEFAULT","shared":true})"),
         R"({"error":"Launch 'DEFAULT' already exists"})"},
        // A launch that does not load is replaced only after a delete.
        {[&] { write_file(shared / "bad.conf", "memory caf\xE9\n"); }, load("bad"),
         R"({"error":"stream did not contain valid UTF-8"})"},
        {[] {}, save("bad", kDefaults), R"({"error":"Launch 'bad' already exists"})"},
        {[] {}, call("delete_launch", R"({"workspace":"ws","name":"bad","shared":true})"), R"({"ok":null})"},
        {[] {}, save("bad", kDefaults), R"({"ok":null})"},
        // A read-only launch file, and a text the reader would refuse.
        {[] {}, save("ro", kDefaults), R"({"ok":null})"},
        {[&] { fs::permissions(shared / "ro.conf", fs::perms(0444)); }, save("ro", kClaude),
         R"({"error":"Permission denied"})"},
        {[] {}, save("ro", kDefaults), R"({"ok":null})"},
        {[] {}, save("big", big_args), R"({"error":"Launch file is too large"})"},
    };
    // One process serves all steps, so what it read in one step counts in the next.
    InvokeSession session(kTool, options);
    for (const Step& step : steps) {
        step.before();
        EXPECT_EQ(session.ask(step.request), step.answer) << step.request.substr(0, 200);
    }
    // web keeps the other program's last text, and the files made on disk were never overwritten.
    EXPECT_EQ(read_file(shared / "web.conf"), "memory 32g\n");
    EXPECT_EQ(read_file(shared / "api.conf"), "memory 1g\n");
    EXPECT_EQ(read_file(shared / "Default.conf"), "memory 1g\n");
    // Saving the defaults writes just the two header lines.
    EXPECT_EQ(read_file(shared / "ro.conf"),
              "# Vantrel launch configuration\n"
              "# Auto-generated by Vantrel UI \xE2\x80\x94 manual edits are preserved on reload\n");
    EXPECT_FALSE(fs::exists(shared / "big.conf"));
}

// POSIX descriptor limits.
TEST(LaunchCommands, WhenNoDescriptorIsLeftLoadAndListAnswerAnError) {
    TempDir work;
    fs::create_directories(work / "ws" / ".vantrel" / "local" / "launches");
    write_file(work / "ws" / ".vantrel" / "local" / "launches" / "a.conf", "memory 2g\n");
    const std::vector<std::string> requests{call("load_launch", R"({"workspace":"ws","name":"a","shared":false})"),
                                            call("list_launches", R"({"workspace":"ws"})")};
    const std::string loaded = R"({"ok":)" + defaults_with_memory("2g") + "}";
    const std::string listed = R"({"ok":[{"name":"a","shared":false}]})";
    int load_errors = 0, list_errors = 0, answered = 0;
    // Limits run from 4 to 16 descriptors. A limit too low for the tool to start gives no two
    // answer lines and is skipped.
    for (int limit = 4; limit <= 16; ++limit) {
        ProcessOptions options;
        options.cwd = work.str();
        // Both requests are fed on standard input, one per line.
        for (const auto& r : requests) options.input += r + "\n";
        // `ulimit -n` as a user would set it; too low a limit may leave the
        // tool unable to start at all.
        auto result =
            run_process({"sh", "-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\"", kTool}, options);
        std::vector<std::string> lines;
        std::istringstream out(result.out);
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        if (lines.size() != 2) continue;
        ++answered;
        if (lines[0] != loaded) {
            EXPECT_EQ(lines[0], R"({"error":"Too many open files"})") << "ulimit -n " << limit;
            ++load_errors;
        }
        if (lines[1] != listed) {
            EXPECT_EQ(lines[1], R"({"error":"Too many open files"})") << "ulimit -n " << limit;
            ++list_errors;
        }
    }
    // Some limit must make each request fail with exactly that error, and some answered run must
    // have loaded the launch. This shows the error comes from the limit, not from the request.
    EXPECT_GT(load_errors, 0);
    EXPECT_GT(list_errors, 0);
    EXPECT_GT(answered, load_errors);
}
#endif
