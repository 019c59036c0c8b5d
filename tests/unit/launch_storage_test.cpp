#include "config/launch_storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "launch/launch_file.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

struct Workspace {
    TempDir dir;
    std::string path() const { return (dir / "ws").string(); }
    fs::path local() const { return dir / "ws" / ".vantrel" / "local" / "launches"; }
    fs::path shared() const { return dir / "ws" / ".vantrel" / "launches"; }
    fs::path folder(bool is_shared) const { return is_shared ? shared() : local(); }
    void put(bool is_shared, const std::string& file, const std::string& text = "memory 1g\n") const {
        fs::create_directories(folder(is_shared));
        write_file(folder(is_shared) / file, text);
    }
};

LaunchConfig sample() {
    LaunchConfig c;
    c.agent = "claude";
    c.memory = "8g";
    c.env = {{"EDITOR", "vim", true}};
    return c;
}

}  // namespace

TEST(LaunchStorage, ListsLaunchFilesOfBothFoldersInByteOrder) {
    Workspace ws;
    EXPECT_TRUE(list_launches(ws.path()).empty());

    ws.put(false, "b.conf");
    ws.put(false, "Z.conf");
    ws.put(true, "a.conf");
    ws.put(true, "b.conf");
    for (const char* skipped : {"notes.CONF", "x.conf.bak", ".conf", "readme", ".x.conf.1a2B.tmp"})
        ws.put(true, skipped);
#ifndef _WIN32
    // A name that is not Unicode; wine's file system takes no such name.
    ws.put(true, "caf\xE9.conf");
#endif
    ws.put(true, "build.2.conf");
    ws.put(false, "..conf");
    fs::create_directory(ws.local() / "old.conf");
    EXPECT_EQ(
        list_launches(ws.path()),
        (std::vector<LaunchEntry>{
            {".", false}, {"Z", false}, {"a", true}, {"b", false}, {"b", true}, {"build.2", true}, {"old", false}}));
    EXPECT_EQ(load_launch(ws.path(), ".", false).error(), "Invalid launch name");
    EXPECT_EQ(answer_json(list_launches(ws.path())).substr(0, 38), R"([{"name":".","shared":false},{"name":")");

    // A file where the shared folder should be adds nothing.
    Workspace odd;
    odd.put(false, "x.conf");
    write_file(odd.dir / "ws" / ".vantrel" / "launches", "not a folder");
    EXPECT_EQ(list_launches(odd.path()), (std::vector<LaunchEntry>{{"x", false}}));
}

TEST(LaunchStorage, SaveCreatesFoldersAndIgnoreFileAndLoadReadsItBack) {
    Workspace ws;
    // Loading a launch without a file answers the defaults and creates nothing.
    EXPECT_EQ(*load_launch(ws.path(), "web", false), default_launch_config());
    EXPECT_FALSE(fs::exists(ws.dir / "ws"));

    ASSERT_TRUE(save_launch(ws.path(), "web", false, sample()).ok());
    EXPECT_EQ(read_file(ws.local() / "web.conf"), format_launch_file(sample()));
    EXPECT_EQ(read_file(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"), "*\n!.gitignore\n");
    EXPECT_EQ(*load_launch(ws.path(), "web", false), sample());
    EXPECT_EQ(*load_launch(ws.path(), "web", true), default_launch_config());

    // An edited ignore file is kept; a shared save writes none.
    write_file(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore", "mine\n");
    ASSERT_TRUE(save_launch(ws.path(), "my launch", false, default_launch_config()).ok());
    EXPECT_EQ(read_file(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"), "mine\n");
    ASSERT_TRUE(save_launch(ws.path(), "web", true, default_launch_config()).ok());
    EXPECT_EQ(names_in(ws.dir / "ws" / ".vantrel"), (std::vector<std::string>{"launches", "local"}));
    EXPECT_EQ(names_in(ws.local()), (std::vector<std::string>{"my launch.conf", "web.conf"}));

    // Hand edits and a file that is not UTF-8.
    write_file(ws.shared() / "hand.conf", "agent codex-yolo\r\nlangs py,ts\r\n");
    auto hand = load_launch(ws.path(), "hand", true);
    ASSERT_TRUE(hand.ok());
    EXPECT_EQ(hand->agent, "codex");
    EXPECT_EQ(hand->langs, (std::vector<std::string>{"python", "javascript"}));
    write_file(ws.shared() / "latin1.conf", "memory caf\xE9\n");
    EXPECT_EQ(load_launch(ws.path(), "latin1", true).error(), "stream did not contain valid UTF-8");
    fs::create_directory(ws.shared() / "dir.conf");
    EXPECT_EQ(load_launch(ws.path(), "dir", true).error(), "Is a directory");
}

#ifndef _WIN32
// Links on Windows, and POSIX permission bits, are for the link code's own
// tests of each platform.
TEST(LaunchStorage, SaveNeverWritesThroughALinkThatLeavesTheWorkspace) {
    // Links that a cloned repository could carry: a launch file pointing at a
    // file of the user's, and a launches folder pointing at another folder.
    Workspace ws;
    TempDir outside;
    write_file(outside / "dotfile", "precious");
    fs::create_directories(ws.shared());
    fs::create_symlink(outside / "dotfile", ws.shared() / "evil.conf");
    fs::create_symlink(outside / "new-file", ws.shared() / "dangling.conf");
    for (const char* name : {"evil", "dangling"}) {
        EXPECT_EQ(save_launch(ws.path(), name, true, sample()).error(), "Launch file links outside the workspace");
    }
    EXPECT_EQ(read_file(outside / "dotfile"), "precious");
    EXPECT_FALSE(fs::exists(outside / "new-file"));

    fs::create_directories(ws.dir / "ws" / ".vantrel" / "local");
    fs::create_directory(outside / "app-config");
    write_file(outside / "app-config" / "settings.conf", "precious");
    fs::create_directory_symlink(outside / "app-config", ws.local());
    fs::create_symlink(outside / "autostart", ws.dir / "ws" / ".vantrel" / "local" / ".gitignore");
    EXPECT_EQ(save_launch(ws.path(), "settings", false, sample()).error(), "Launch file links outside the workspace");
    EXPECT_EQ(read_file(outside / "app-config" / "settings.conf"), "precious");
    EXPECT_FALSE(fs::exists(outside / "autostart"));  // nor is the ignore file written through a link

    // Through a link to the workspace itself, saving works as usual.
    TempDir elsewhere;
    fs::create_directory_symlink(ws.dir / "ws", elsewhere / "ws-link");
    EXPECT_TRUE(save_launch((elsewhere / "ws-link").string(), "fine", true, sample()).ok());
    EXPECT_EQ(read_file(ws.shared() / "fine.conf"), format_launch_file(sample()));
}

TEST(LaunchStorage, SaveReplacesWholeFilesAndKeepsModeAndLinks) {
    Workspace ws;
    ASSERT_TRUE(save_launch(ws.path(), "a", true, sample()).ok());
    fs::permissions(ws.shared() / "a.conf", static_cast<fs::perms>(0640));
    ASSERT_TRUE(save_launch(ws.path(), "a", true, default_launch_config()).ok());
    EXPECT_EQ(read_file(ws.shared() / "a.conf"), format_launch_file(default_launch_config()));
    EXPECT_EQ(fs::status(ws.shared() / "a.conf").permissions() & fs::perms::all, static_cast<fs::perms>(0640));

    fs::create_directory(ws.dir / "ws" / "kept");
    fs::create_symlink("../../kept/real.conf", ws.shared() / "linked.conf");
    ASSERT_TRUE(save_launch(ws.path(), "linked", true, sample()).ok());  // dangling: creates its target
    EXPECT_TRUE(fs::is_symlink(ws.shared() / "linked.conf"));
    EXPECT_EQ(read_file(ws.dir / "ws" / "kept" / "real.conf"), format_launch_file(sample()));
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"a.conf", "linked.conf"}));

    // A folder in the file's place: the file error, and the folder stays.
    fs::create_directory(ws.shared() / "busy.conf");
    EXPECT_EQ(save_launch(ws.path(), "busy", true, sample()).error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(ws.shared() / "busy.conf"));
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"a.conf", "busy.conf", "linked.conf"}));

    // A file where the workspace folder should be.
    TempDir other;
    write_file(other / "ws", "file");
    EXPECT_FALSE(save_launch((other / "ws").string(), "a", true, sample()).ok());
    EXPECT_EQ(read_file(other / "ws"), "file");
}
#endif

TEST(LaunchStorage, SaveRefusesBadNamesAndLineBreaksBeforeTouchingAnything) {
    Workspace ws;
    struct Case {
        std::string name;
        LaunchConfig config;
        std::string error;
    };
    auto with = [](auto change) {
        LaunchConfig c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"", {}, "Launch name cannot be empty"},
        {"..", {}, "Invalid launch name"},
        {"it's", {}, "Launch name contains invalid characters"},
        {std::string(101, 'a'), {}, "Launch name too long (max 100 characters)"},
        {"ok", with([](LaunchConfig& c) { c.agent_args = "-p x\nvolume /:/host:rw"; }),
         "Value of `agentArgs` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) {
             c.env = {{"A", "1\rB=2", false}};
         }),
         "Value of `env` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) {
             c.volumes = {{"a", "b", "rw\n"}};
         }),
         "Value of `volumes` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) {
             c.langs = {"go\n"};
             c.memory = "\n";
         }),
         "Value of `memory` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) { c.init_script = "x\r"; }),
         "Value of `initScript` cannot contain a line break"},
        {"x\n", with([](LaunchConfig& c) { c.agent = "\n"; }), "Value of `agent` cannot contain a line break"},
    };
    for (const auto& c : cases) {
        auto status = save_launch(ws.path(), c.name, true, c.config);
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_EQ(status.error(), c.error);
        EXPECT_FALSE(fs::exists(ws.dir / "ws")) << c.error;
    }
    ASSERT_TRUE(save_launch(ws.path(), std::string(100, 'a'), true, {}).ok());
}

TEST(LaunchStorage, DeleteRenameAndMoveAnswerNullWhenThereIsNothingToDo) {
    Workspace ws;
    EXPECT_TRUE(delete_launch(ws.path(), "none", true).ok());
    EXPECT_TRUE(rename_launch(ws.path(), "none", "other", true).ok());
    EXPECT_TRUE(move_launch(ws.path(), "../x", true, true).ok());  // equal scopes: no name check
    EXPECT_FALSE(fs::exists(ws.dir / "ws"));

    // Towards the local scope the folder and its ignore file are made first.
    EXPECT_TRUE(move_launch(ws.path(), "none", true, false).ok());
    EXPECT_TRUE(fs::is_directory(ws.local()));
    EXPECT_TRUE(fs::exists(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"));
    EXPECT_FALSE(fs::exists(ws.shared()));

    for (const char* bad : {"../x", "a\\b", "c:d"}) {
        EXPECT_EQ(load_launch(ws.path(), bad, false).error(), "Launch name contains invalid characters");
        EXPECT_EQ(delete_launch(ws.path(), bad, false).error(), "Launch name contains invalid characters");
        EXPECT_EQ(move_launch(ws.path(), bad, false, true).error(), "Launch name contains invalid characters");
        EXPECT_EQ(rename_launch(ws.path(), bad, "fine", false).error(), "Launch name contains invalid characters");
    }
    EXPECT_EQ(rename_launch(ws.path(), "..", "x:y", false).error(), "Launch name contains invalid characters");
    EXPECT_EQ(delete_launch(ws.path(), "..", false).error(), "Invalid launch name");
    EXPECT_FALSE(fs::exists(ws.shared()));
}

TEST(LaunchStorage, DeleteRenameAndMoveWorkOnFiles) {
    Workspace ws;
    ws.put(false, "api.conf", "memory 1g\n");
    ws.put(true, "api.conf", "memory 2g\n");
    ws.put(false, "web.conf", "memory 3g\n");

    EXPECT_EQ(move_launch(ws.path(), "api", false, true).error(), "Launch 'api' already exists in shared launches");
    EXPECT_EQ(move_launch(ws.path(), "api", true, false).error(), "Launch 'api' already exists in local launches");
    EXPECT_EQ(rename_launch(ws.path(), "web", "api", false).error(), "Launch 'api' already exists");
    EXPECT_EQ(rename_launch(ws.path(), "web", "web", false).error(), "Launch 'web' already exists");
    EXPECT_EQ(read_file(ws.local() / "api.conf"), "memory 1g\n");
    EXPECT_EQ(read_file(ws.shared() / "api.conf"), "memory 2g\n");

    ASSERT_TRUE(rename_launch(ws.path(), "web", "site", false).ok());
    ASSERT_TRUE(move_launch(ws.path(), "site", false, true).ok());
    EXPECT_EQ(read_file(ws.shared() / "site.conf"), "memory 3g\n");
    ASSERT_TRUE(delete_launch(ws.path(), "api", true).ok());
    ASSERT_TRUE(delete_launch(ws.path(), "api", true).ok());
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"site.conf"}));
    EXPECT_EQ(names_in(ws.local()), (std::vector<std::string>{"api.conf"}));

    // Removing never takes a folder, even an empty one.
    fs::create_directory(ws.local() / "dir.conf");
    EXPECT_EQ(delete_launch(ws.path(), "dir", false).error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(ws.local() / "dir.conf"));
}

TEST(LaunchStorage, HandMadeNamesCanBeFoundButNotCreated) {
    Workspace ws;
    const std::string long_name(150, 'n');
    ws.put(false, "it's.conf", "cpus 2\n");
    ws.put(false, long_name + ".conf", "cpus 3\n");
    EXPECT_EQ(load_launch(ws.path(), "it's", false)->cpus, "2");
    EXPECT_EQ(load_launch(ws.path(), long_name, false)->cpus, "3");
    EXPECT_EQ(save_launch(ws.path(), "it's", false, {}).error(), "Launch name contains invalid characters");
    EXPECT_EQ(save_launch(ws.path(), long_name, false, {}).error(), "Launch name too long (max 100 characters)");
    EXPECT_EQ(rename_launch(ws.path(), "it's", "its'", false).error(), "Launch name contains invalid characters");
    ASSERT_TRUE(rename_launch(ws.path(), "it's", "its", false).ok());
    ASSERT_TRUE(move_launch(ws.path(), long_name, false, true).ok());
    ASSERT_TRUE(delete_launch(ws.path(), long_name, true).ok());
    EXPECT_EQ(names_in(ws.local()), (std::vector<std::string>{"its.conf"}));
    EXPECT_TRUE(names_in(ws.shared()).empty());
}

TEST(LaunchStorage, NulBytesNeverReachOtherFiles) {
    Workspace ws;
    ws.put(true, "notes", "not a launch\n");
    const std::string name("notes\0", 6);
    EXPECT_EQ(*load_launch(ws.path(), name, true), default_launch_config());
    EXPECT_TRUE(delete_launch(ws.path(), name, true).ok());
    EXPECT_EQ(save_launch(ws.path(), name, true, sample()).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(save_launch(ws.path() + std::string("\0x", 2), "a", true, sample()).error(),
              "file name contained an unexpected NUL byte");
    EXPECT_EQ(read_file(ws.shared() / "notes"), "not a launch\n");
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"notes"}));
}
