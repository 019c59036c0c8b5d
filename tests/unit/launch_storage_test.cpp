/*
 * Runs the launch storage commands (list_launches, load_launch, save_launch, delete_launch,
 * rename_launch, move_launch) against real files in a temporary workspace, where a launch is a
 * NAME.conf file in a local folder (.vantrel/local/launches) or a shared one (.vantrel/launches).
 * Workspace builds those paths and plants files, and outcome and listed turn answers into values a
 * test can compare. The expectations pin exact error texts and what is left on disk: refusals come
 * before anything is made, no command acts through a link that leaves the workspace or leads into
 * .git, a save replaces only a file this process has read as it now stands, and names differing
 * only in letter case are one launch. Some expectations depend on running_under_wine.
 */
#include "config/launch_storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "commands/record_answers.hpp"
#include "launch/launch_file.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"
#include "support/file_system.hpp"
#ifndef _WIN32
#include "support/pipe_guard.hpp"
#endif
#include "support/printers.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// The workspace root is the "ws" child of the temporary folder, and nothing creates it until a
// command or put does, so its absence shows that nothing was written. local and shared are the two
// folders the commands use.
struct Workspace {
    TempDir dir;
    std::string path() const { return (dir / "ws").string(); }
    fs::path local() const { return dir / "ws" / ".vantrel" / "local" / "launches"; }
    fs::path shared() const { return dir / "ws" / ".vantrel" / "launches"; }
    fs::path folder(bool is_shared) const { return is_shared ? shared() : local(); }
    // Creates the folder chain before writing; the default text is a one-line launch file.
    void put(bool is_shared, const std::string& file, const std::string& text = "memory 1g\n") const {
        fs::create_directories(folder(is_shared));
        write_file(folder(is_shared) / platform::path_from_utf8(file), text);
    }
};

// The one text every command answers when a link leads out of the workspace or into .git.
const std::string kRefused = "Launch file links outside the workspace";

// The answer of a command as one text: "ok" or its error.
template <class R>
std::string outcome(const R& result) {
    // Works for Status and for value results alike; on success the value itself is not compared.
    return result.ok() ? "ok" : result.error();
}

// The listing, or one entry that names its error.
std::vector<LaunchEntry> listed(const std::string& workspace) {
    // A failed listing becomes one entry named after its error, so a mismatch shows the error text
    // instead of an empty list.
    auto entries = list_launches(workspace);
    if (!entries) return {{"error: " + entries.error(), false}};
    return *entries;
}

// Differs from the defaults in three fields, one of them a hidden env entry.
LaunchConfig sample() {
    LaunchConfig c;
    c.agent = "claude";
    c.memory = "8g";
    c.env = {{"EDITOR", "vim", true}};
    return c;
}

}  // namespace

// Names sort by bytes, so Z comes before a, and a name found in both folders is listed twice,
// local first. Only file names ending in lowercase .conf count, with that suffix cut: ..conf lists
// as the name ".", while .conf, notes.CONF, backups, temporary files, a name that is not UTF-8 and
// a folder named old.conf are skipped.
TEST(LaunchStorage, ListsLaunchFilesOfBothFoldersInByteOrder) {
    Workspace ws;
    EXPECT_TRUE(listed(ws.path()).empty());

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
    fs::create_directory(ws.local() / "old.conf");  // a folder is no launch
    EXPECT_EQ(listed(ws.path()),
              (std::vector<LaunchEntry>{
                  {".", false}, {"Z", false}, {"a", true}, {"b", false}, {"b", true}, {"build.2", true}}));
    // The listing shows "." but loading applies the name rule, which refuses it.
    EXPECT_EQ(load_launch(ws.path(), ".", false).error(), "Invalid launch name");
    // The list's answer is a JSON array of name and shared pairs; the first 38 characters cover
    // the first entry.
    EXPECT_EQ(answer_json(listed(ws.path())).substr(0, 38), R"([{"name":".","shared":false},{"name":")");
    // Quotes and backslashes in a name are escaped in the answer.
    EXPECT_EQ(answer_json(LaunchEntry{"say \"hi\"\\", true}), R"({"name":"say \"hi\"\\","shared":true})");

    // A file where the shared folder should be adds nothing.
    Workspace odd;
    odd.put(false, "x.conf");
    // A plain file where the shared folder should be is not an error: the listing gives the local
    // entries alone.
    write_file(odd.dir / "ws" / ".vantrel" / "launches", "not a folder");
    EXPECT_EQ(listed(odd.path()), (std::vector<LaunchEntry>{{"x", false}}));
}

TEST(LaunchStorage, SaveCreatesFoldersAndIgnoreFileAndLoadReadsItBack) {
    Workspace ws;
    // Loading a launch without a file answers the defaults and creates nothing.
    EXPECT_EQ(*load_launch(ws.path(), "web", false), default_launch_config());
    EXPECT_FALSE(fs::exists(ws.dir / "ws"));

    ASSERT_TRUE(save_launch(ws.path(), "web", false, sample()).ok());
    EXPECT_EQ(read_file(ws.local() / "web.conf"), format_launch_file(sample()));
    // The ignore file in .vantrel/local matches everything under it except itself, so local
    // launches stay out of git.
    EXPECT_EQ(read_file(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"), "*\n!.gitignore\n");
    EXPECT_EQ(*load_launch(ws.path(), "web", false), sample());
    // The same name in the other scope is another launch: shared web still reads as the defaults.
    EXPECT_EQ(*load_launch(ws.path(), "web", true), default_launch_config());

    // An edited ignore file is kept; a shared save writes none.
    write_file(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore", "mine\n");
    ASSERT_TRUE(save_launch(ws.path(), "my launch", false, default_launch_config()).ok());
    EXPECT_EQ(read_file(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"), "mine\n");
    ASSERT_TRUE(save_launch(ws.path(), "web", true, default_launch_config()).ok());
    // The shared save made its folder but no ignore file beside it.
    EXPECT_EQ(names_in(ws.dir / "ws" / ".vantrel"), (std::vector<std::string>{"launches", "local"}));
    EXPECT_EQ(names_in(ws.local()), (std::vector<std::string>{"my launch.conf", "web.conf"}));

    // Hand edits and a file that is not UTF-8.
    write_file(ws.shared() / "hand.conf", "agent codex-yolo\r\nlangs py,ts\r\n");
    // Hand edits are read leniently: CRLF line ends, the agent value codex-yolo read as codex, and
    // the langs shorthand py,ts expanded to full names.
    auto hand = load_launch(ws.path(), "hand", true);
    ASSERT_TRUE(hand.ok());
    EXPECT_EQ(hand->agent, "codex");
    EXPECT_EQ(hand->langs, (std::vector<std::string>{"python", "javascript"}));
    write_file(ws.shared() / "latin1.conf", "memory caf\xE9\n");
    // A file that is not UTF-8 is an error, not a partial config.
    EXPECT_EQ(load_launch(ws.path(), "latin1", true).error(), "stream did not contain valid UTF-8");
    fs::create_directory(ws.shared() / "dir.conf");
    // A folder named like a launch gives the system's own text.
    EXPECT_EQ(load_launch(ws.path(), "dir", true).error(), "Is a directory");
}

TEST(LaunchStorage, SaveNeverWritesThroughALinkThatLeavesTheWorkspace) {
    // Links that a cloned repository could carry: a launch file pointing at a
    // file of the user's, and a launches folder pointing at another folder.
    Workspace ws;
    TempDir outside;
    write_file(outside / "dotfile", "precious");
    fs::create_directories(ws.shared());
    // One link leads to an existing file outside, the other to a name outside that does not exist
    // yet; a save through either would write or create that file.
    ASSERT_TRUE(make_link(outside / "dotfile", ws.shared() / "evil.conf"));
    ASSERT_TRUE(make_link(outside / "new-file", ws.shared() / "dangling.conf"));
    EXPECT_EQ(outcome(save_launch(ws.path(), "evil", true, sample())), kRefused);
    // Wine shows Windows programs nothing where a link leads nowhere: the
    // save puts its file in the link's place.
    EXPECT_EQ(outcome(save_launch(ws.path(), "dangling", true, sample())), running_under_wine() ? "ok" : kRefused);
    // Neither target was written or created by the refused saves.
    EXPECT_EQ(read_file(outside / "dotfile"), "precious");
    EXPECT_FALSE(fs::exists(outside / "new-file"));

    fs::create_directories(ws.dir / "ws" / ".vantrel" / "local");
    fs::create_directory(outside / "app-config");
    write_file(outside / "app-config" / "settings.conf", "precious");
    // Now the local launches folder itself leads outside, and the ignore file is a link to a name
    // outside; the save is refused without either being written through.
    ASSERT_TRUE(make_link(outside / "app-config", ws.local()));
    ASSERT_TRUE(make_link(outside / "autostart", ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"));
    EXPECT_EQ(outcome(save_launch(ws.path(), "settings", false, sample())), kRefused);
    EXPECT_EQ(read_file(outside / "app-config" / "settings.conf"), "precious");
    EXPECT_FALSE(fs::exists(outside / "autostart"));  // nor is the ignore file written through a link
    EXPECT_EQ(names_in(outside.path()), (std::vector<std::string>{"app-config", "dotfile"}));

    // Through a link to the workspace itself, saving works as usual.
    TempDir elsewhere;
    ASSERT_TRUE(make_link(ws.dir / "ws", elsewhere / "ws-link"));
    // A link in the workspace path itself does not count as leaving it: the file lands in the real
    // shared folder.
    EXPECT_TRUE(save_launch((elsewhere / "ws-link").string(), "fine", true, sample()).ok());
    EXPECT_EQ(read_file(ws.shared() / "fine.conf"), format_launch_file(sample()));
}

TEST(LaunchStorage, SaveReplacesWholeFilesAndKeepsModeAndLinks) {
    Workspace ws;
    ASSERT_TRUE(save_launch(ws.path(), "a", true, sample()).ok());
#ifndef _WIN32
    // POSIX permission bits.
    fs::permissions(ws.shared() / "a.conf", static_cast<fs::perms>(0640));
#endif
    // Replacing is allowed because this process saved the file itself; the new text replaces all
    // the old, and the 0640 bits set in between survive.
    ASSERT_TRUE(save_launch(ws.path(), "a", true, default_launch_config()).ok());
    EXPECT_EQ(read_file(ws.shared() / "a.conf"), format_launch_file(default_launch_config()));
#ifndef _WIN32
    EXPECT_EQ(fs::status(ws.shared() / "a.conf").permissions() & fs::perms::all, static_cast<fs::perms>(0640));
#endif

    // A link inside the workspace is written through and stays a link.
    write_file(ws.dir / "ws" / "kept" / "real.conf", "old");
    // The relative target is resolved from .vantrel/launches, so it leads to ws/kept/real.conf,
    // inside the workspace.
    ASSERT_TRUE(make_link("../../kept/real.conf", ws.shared() / "linked.conf"));
    // Loading first records the file's current text; without that, the save would be refused as
    // replacing a file not read here.
    ASSERT_TRUE(load_launch(ws.path(), "linked", true).ok());
    ASSERT_TRUE(save_launch(ws.path(), "linked", true, sample()).ok());
    EXPECT_TRUE(is_link(ws.shared() / "linked.conf"));
    EXPECT_EQ(read_file(ws.dir / "ws" / "kept" / "real.conf"), format_launch_file(sample()));
#ifndef _WIN32
    // One that leads nowhere yet creates its target. (Windows will not open
    // through such a link, and wine shows nothing in its place.)
    ASSERT_TRUE(make_link("../../kept/new.conf", ws.shared() / "new.conf"));
    // No file stands behind this link, so no earlier read is needed; the save creates
    // kept/new.conf and leaves the link in place.
    ASSERT_TRUE(save_launch(ws.path(), "new", true, sample()).ok());
    EXPECT_TRUE(is_link(ws.shared() / "new.conf"));
    EXPECT_EQ(read_file(ws.dir / "ws" / "kept" / "new.conf"), format_launch_file(sample()));
    fs::remove(ws.shared() / "new.conf");
#endif
    // Only the two launches remain: the saves left no temporary file behind.
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"a.conf", "linked.conf"}));

    // A folder in the file's place: the file error, and the folder stays.
    fs::create_directory(ws.shared() / "busy.conf");
    EXPECT_EQ(save_launch(ws.path(), "busy", true, sample()).error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(ws.shared() / "busy.conf"));
    // No temporary file remains after the failed save either.
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"a.conf", "busy.conf", "linked.conf"}));

    // A file where the workspace folder should be.
    TempDir other;
    write_file(other / "ws", "file");
    // A regular file at the workspace path fails the save and is left as it was.
    EXPECT_FALSE(save_launch((other / "ws").string(), "a", true, sample()).ok());
    EXPECT_EQ(read_file(other / "ws"), "file");
}

TEST(LaunchStorage, SaveRefusesBadNamesAndLineBreaksBeforeTouchingAnything) {
    Workspace ws;
    struct Case {
        std::string name;
        LaunchConfig config;
        std::string error;
    };
    // Builds a config from a default-constructed LaunchConfig with one change applied.
    auto with = [](auto change) {
        LaunchConfig c;
        change(c);
        return c;
    };
    // Launch files hold one setting per line, as texts such as memory 1g show, so a line break
    // inside a value would start another setting, like the volume line carried in the agentArgs
    // case.
    const Case cases[] = {
        {"", {}, "Launch name cannot be empty"},
        {"..", {}, "Invalid launch name"},
        {"it's", {}, "Launch name contains invalid characters"},
        {std::string(101, 'a'), {}, "Launch name too long (max 100 characters)"},
        {"ok", with([](LaunchConfig& c) { c.agent_args = "-p x\nvolume /:/host:rw"; }),
         "Value of `agentArgs` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) {
             // A carriage return counts as a line break too, here inside an env value.
             c.env = {{"A", "1\rB=2", false}};
         }),
         "Value of `env` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) {
             c.volumes = {{"a", "b", "rw\n"}};
         }),
         "Value of `volumes` cannot contain a line break"},
        {"ok", with([](LaunchConfig& c) {
             // Both langs and memory hold a line break, and memory, the earlier field in the
             // written order, is the one named.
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
        // The workspace folder must still be absent after each refusal: the checks run before any
        // folder is made.
        EXPECT_FALSE(fs::exists(ws.dir / "ws")) << c.error;
    }
    // A 100-byte name, the limit itself, saves with an empty config.
    ASSERT_TRUE(save_launch(ws.path(), std::string(100, 'a'), true, {}).ok());
}

TEST(LaunchStorage, DeleteRenameAndMoveAnswerNullWhenThereIsNothingToDo) {
    Workspace ws;
    // With no file, delete and rename answer success and create nothing.
    EXPECT_TRUE(delete_launch(ws.path(), "none", true).ok());
    EXPECT_TRUE(rename_launch(ws.path(), "none", "other", true).ok());
    EXPECT_TRUE(move_launch(ws.path(), "../x", true, true).ok());  // equal scopes: no name check
    EXPECT_FALSE(fs::exists(ws.dir / "ws"));

    // Towards the local scope the folder and its ignore file are made first.
    EXPECT_TRUE(move_launch(ws.path(), "none", true, false).ok());
    EXPECT_TRUE(fs::is_directory(ws.local()));
    EXPECT_TRUE(fs::exists(ws.dir / "ws" / ".vantrel" / "local" / ".gitignore"));
    // The shared folder, the source of the move, is not created.
    EXPECT_FALSE(fs::exists(ws.shared()));

    // Each command refuses a name holding a path character with the character error, loading
    // included.
    for (const char* bad : {"../x", "a\\b", "c:d"}) {
        EXPECT_EQ(load_launch(ws.path(), bad, false).error(), "Launch name contains invalid characters");
        EXPECT_EQ(delete_launch(ws.path(), bad, false).error(), "Launch name contains invalid characters");
        EXPECT_EQ(move_launch(ws.path(), bad, false, true).error(), "Launch name contains invalid characters");
        EXPECT_EQ(rename_launch(ws.path(), bad, "fine", false).error(), "Launch name contains invalid characters");
    }
    // Both names are bad here, and the character error of the new name is the one reported, though
    // ".." alone is refused too.
    EXPECT_EQ(rename_launch(ws.path(), "..", "x:y", false).error(), "Launch name contains invalid characters");
    EXPECT_EQ(delete_launch(ws.path(), "..", false).error(), "Invalid launch name");
    EXPECT_FALSE(fs::exists(ws.shared()));
}

TEST(LaunchStorage, DeleteRenameAndMoveWorkOnFiles) {
    Workspace ws;
    ws.put(false, "api.conf", "memory 1g\n");
    ws.put(true, "api.conf", "memory 2g\n");
    ws.put(false, "web.conf", "memory 3g\n");

    // A move onto a name taken in the other scope fails and says which scope.
    EXPECT_EQ(move_launch(ws.path(), "api", false, true).error(), "Launch 'api' already exists in shared launches");
    EXPECT_EQ(move_launch(ws.path(), "api", true, false).error(), "Launch 'api' already exists in local launches");
    EXPECT_EQ(rename_launch(ws.path(), "web", "api", false).error(), "Launch 'api' already exists");
    // Renaming a launch to its own name also counts as taken.
    EXPECT_EQ(rename_launch(ws.path(), "web", "web", false).error(), "Launch 'web' already exists");
    // The refused commands left both files as they were.
    EXPECT_EQ(read_file(ws.local() / "api.conf"), "memory 1g\n");
    EXPECT_EQ(read_file(ws.shared() / "api.conf"), "memory 2g\n");

    ASSERT_TRUE(rename_launch(ws.path(), "web", "site", false).ok());
    ASSERT_TRUE(move_launch(ws.path(), "site", false, true).ok());
    EXPECT_EQ(read_file(ws.shared() / "site.conf"), "memory 3g\n");
    ASSERT_TRUE(delete_launch(ws.path(), "api", true).ok());
    // Deleting a launch that is already gone still succeeds.
    ASSERT_TRUE(delete_launch(ws.path(), "api", true).ok());
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"site.conf"}));
    EXPECT_EQ(names_in(ws.local()), (std::vector<std::string>{"api.conf"}));

    // Removing never takes a folder, even an empty one.
    fs::create_directory(ws.local() / "dir.conf");
    EXPECT_EQ(delete_launch(ws.path(), "dir", false).error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(ws.local() / "dir.conf"));
}

TEST(LaunchStorage, LinksInsideTheWorkspaceAreRenamedMovedAndDeletedAsLinks) {
    // Wine's MoveFileExW, DeleteFileW and RemoveDirectoryW act on what a
    // link leads to, where those of Windows act on the link itself.
    const bool links_stay_links = !running_under_wine();
    Workspace ws;
    const fs::path kept = ws.dir / "ws" / "kept";
    write_file(kept / "real.conf", "memory 5g\n");
    fs::create_directories(kept / "folder");
    fs::create_directories(ws.shared());
    // The link targets are absolute, so they still lead into kept after the link moves to another
    // folder.
    ASSERT_TRUE(make_link(kept / "real.conf", ws.shared() / "linked.conf"));
    ASSERT_TRUE(make_link(kept / "folder", ws.shared() / "folder.conf"));

    ASSERT_TRUE(rename_launch(ws.path(), "linked", "renamed", true).ok());
    ASSERT_TRUE(move_launch(ws.path(), "renamed", true, false).ok());
    EXPECT_TRUE(is_link(ws.local() / "renamed.conf") || !links_stay_links);
    // Loading through the moved link still reads the real file's text.
    EXPECT_EQ(load_launch(ws.path(), "renamed", false)->memory, "5g");
    ASSERT_TRUE(delete_launch(ws.path(), "renamed", false).ok());
    // Deleting the folder link removes the link; the check below shows the folder it leads to
    // stays.
    ASSERT_TRUE(delete_launch(ws.path(), "folder", true).ok());
    EXPECT_TRUE(names_in(ws.local()).empty());
    EXPECT_TRUE(names_in(ws.shared()).empty());
    if (links_stay_links) {
        EXPECT_EQ(read_file(kept / "real.conf"), "memory 5g\n");
        EXPECT_TRUE(fs::is_directory(kept / "folder"));
    }
}

// Loading, moving, deleting and the old name of a rename take the stored rule; saving and the new
// name of a rename take the launch rule. So it's and a 150-character name load, move and delete,
// but nothing can be saved or renamed to them.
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
    // Cut at its NUL, this name would be notes, the file set up above; each command must refuse it
    // instead.
    const std::string name("notes\0", 6);
    EXPECT_EQ(load_launch(ws.path(), name, true).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(delete_launch(ws.path(), name, true).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(save_launch(ws.path(), name, true, sample()).error(), "file name contained an unexpected NUL byte");
    // A NUL in the workspace path is refused the same way.
    EXPECT_EQ(save_launch(ws.path() + std::string("\0x", 2), "a", true, sample()).error(),
              "file name contained an unexpected NUL byte");
    EXPECT_EQ(read_file(ws.shared() / "notes"), "not a launch\n");
    // The notes file is unchanged and nothing was added beside it.
    EXPECT_EQ(names_in(ws.shared()), (std::vector<std::string>{"notes"}));
}

TEST(LaunchStorage, NoCommandActsThroughALinkThatLeadsOutOfTheWorkspace) {
    // A repository can ship its local launch folder as a link to a folder of
    // the user's, or a launch file as a link to a file of the user's.
    TempDir home;
    const fs::path config = home / "environment.d";
    fs::create_directory(config);
    write_file(config / "user.conf", "precious");

    Workspace folder_link;
    folder_link.put(true, "evil.conf", "agent bash\n");
    fs::create_directories(folder_link.dir / "ws" / ".vantrel" / "local");
    // In workspace a, the local launches folder is a link to the outside folder, whose user.conf
    // is a real file there.
    ASSERT_TRUE(make_link(config, folder_link.local()));

    Workspace file_link;
    fs::create_directories(file_link.local());
    fs::create_directories(file_link.shared());
    // In workspace b, a shared launch file links to user.conf.
    ASSERT_TRUE(make_link(config / "user.conf", file_link.shared() / "linked.conf"));

    const std::string a = folder_link.path(), b = file_link.path();
    struct Case {
        const char* what;
        std::function<std::string()> run;
    };
    // Each command is tried from either side of the link, and as the source or the destination of
    // a rename or move; all give the same refusal.
    const Case cases[] = {
        {"move into a linked folder", [&] { return outcome(move_launch(a, "evil", true, false)); }},
        {"move out of a linked folder", [&] { return outcome(move_launch(a, "user", false, true)); }},
        {"rename in a linked folder", [&] { return outcome(rename_launch(a, "user", "other", false)); }},
        {"delete in a linked folder", [&] { return outcome(delete_launch(a, "user", false)); }},
        {"save into a linked folder", [&] { return outcome(save_launch(a, "new", false, sample())); }},
        {"load from a linked folder", [&] { return outcome(load_launch(a, "user", false)); }},
        {"move a linked file", [&] { return outcome(move_launch(b, "linked", true, false)); }},
        {"rename a linked file", [&] { return outcome(rename_launch(b, "linked", "other", true)); }},
        {"rename onto a linked file", [&] { return outcome(rename_launch(b, "none", "linked", true)); }},
        {"delete a linked file", [&] { return outcome(delete_launch(b, "linked", true)); }},
        {"save a linked file", [&] { return outcome(save_launch(b, "linked", true, sample())); }},
        {"load a linked file", [&] { return outcome(load_launch(b, "linked", true)); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), kRefused) << c.what;

    // Nothing outside was added or changed, and workspace a's shared launch stayed where it was.
    EXPECT_EQ(names_in(config), std::vector<std::string>{"user.conf"});
    EXPECT_EQ(read_file(config / "user.conf"), "precious");
    EXPECT_EQ(names_in(folder_link.shared()), std::vector<std::string>{"evil.conf"});
    // The listing skips the linked local folder rather than failing.
    EXPECT_EQ(listed(a), (std::vector<LaunchEntry>{{"evil", true}}));
    EXPECT_TRUE(is_link(file_link.shared() / "linked.conf"));
    // Wine shows Windows programs a link to a file as that file, so only
    // opening it shows where it leads.
    EXPECT_EQ(listed(b),
              running_under_wine() ? (std::vector<LaunchEntry>{{"linked", true}}) : (std::vector<LaunchEntry>{}));
}

// Each case puts the link at another level of the folder chain that a local save, or a move to
// local, walks down; where the target is missing, making the folder would create it outside.
TEST(LaunchStorage, NoFolderIsMadeOutsideTheWorkspaceOnTheWayToARefusal) {
    struct Case {
        const char* linked;  // the folder that is a link to a folder outside
        const char* target;  // below that folder; absent when not empty
    };
    for (const Case& c : std::vector<Case>{{".vantrel", ""},
                                           {".vantrel/local", ""},
                                           {".vantrel/local/launches", ""},
                                           {".vantrel/local/launches", "missing"}}) {
        Workspace ws;
        TempDir outside;
        const fs::path link = ws.dir / "ws" / c.linked;
        fs::create_directories(link.parent_path());
        // An empty target makes the link lead to the outside folder itself.
        ASSERT_TRUE(make_link(outside / c.target, link));
        // Where the link leads nowhere, wine shows Windows programs nothing
        // there: no folder can be made in its place, nor outside.
        const bool hidden = running_under_wine() && *c.target != '\0';
        for (const auto& status :
             {save_launch(ws.path(), "a", false, sample()), move_launch(ws.path(), "a", true, false)}) {
            if (hidden)
                EXPECT_FALSE(status.ok()) << c.linked;
            else
                EXPECT_EQ(outcome(status), kRefused) << c.linked;
        }
        // The outside folder stays empty whether the refusal came early or late in the chain.
        EXPECT_TRUE(fs::is_empty(outside.path())) << c.linked << "/" << c.target;
    }
}

// Links that stay inside the workspace but lead into .git are refused with the same text as links
// outside, for files and for a launches folder alike.
TEST(LaunchStorage, LinksIntoGitFoldersAreRefusedLikeLinksOutside) {
    Workspace ws;
    const fs::path git = ws.dir / "ws" / ".git";
    fs::create_directories(git / "hooks");
    write_file(git / "config", "[core]\n");
    write_file(git / "hooks" / "pre-commit", "#!/bin/sh\n");
    fs::permissions(git / "hooks" / "pre-commit", fs::perms(0755));
    fs::create_directories(ws.local());
    fs::create_directories(ws.shared());
    fs::create_directories(ws.dir / "ws" / ".github");
    write_file(ws.dir / "ws" / ".github" / "ci.conf", "old");
    // From .vantrel/local/launches, three levels up is the workspace, so this link leads to
    // .git/config.
    ASSERT_TRUE(make_link("../../../.git/config", ws.local() / "x.conf"));
    ASSERT_TRUE(make_link("../../.git/hooks/pre-commit", ws.shared() / "hook.conf"));
    ASSERT_TRUE(make_link("../../.git/hooks/post-merge", ws.shared() / "new-hook.conf"));
    ASSERT_TRUE(make_link("../../.github/ci.conf", ws.shared() / "ci.conf"));

    EXPECT_EQ(outcome(save_launch(ws.path(), "x", false, sample())), kRefused);
    EXPECT_EQ(outcome(save_launch(ws.path(), "hook", true, sample())), kRefused);
    // Wine shows nothing where a link leads nowhere: the save replaces it.
    EXPECT_EQ(outcome(save_launch(ws.path(), "new-hook", true, sample())), running_under_wine() ? "ok" : kRefused);
    EXPECT_EQ(outcome(load_launch(ws.path(), "x", false)), kRefused);
    EXPECT_EQ(read_file(git / "config"), "[core]\n");
    EXPECT_EQ(read_file(git / "hooks" / "pre-commit"), "#!/bin/sh\n");
    EXPECT_EQ(names_in(git / "hooks"), std::vector<std::string>{"pre-commit"});
    // Under wine the save above left a new-hook.conf file; removing it keeps it out of the listing
    // below.
    if (running_under_wine()) fs::remove(ws.shared() / "new-hook.conf");

    // A folder whose name only starts like it is an ordinary one.
    ASSERT_TRUE(load_launch(ws.path(), "ci", true).ok());
    ASSERT_TRUE(save_launch(ws.path(), "ci", true, sample()).ok());
    EXPECT_EQ(read_file(ws.dir / "ws" / ".github" / "ci.conf"), format_launch_file(sample()));
    // Wine shows a link to a file as that file: it lists what it cannot load.
    EXPECT_EQ(listed(ws.path()), running_under_wine()
                                     ? (std::vector<LaunchEntry>{{"ci", true}, {"hook", true}, {"x", false}})
                                     : (std::vector<LaunchEntry>{{"ci", true}}));

    // A launch folder that is git's hooks folder.
    Workspace hooks;
    fs::create_directories(hooks.dir / "ws" / ".git" / "hooks");
    fs::create_directories(hooks.dir / "ws" / ".vantrel");
    ASSERT_TRUE(make_link("../.git/hooks", hooks.shared()));
    EXPECT_EQ(outcome(save_launch(hooks.path(), "pre-commit", true, sample())), kRefused);
    EXPECT_TRUE(fs::is_empty(hooks.dir / "ws" / ".git" / "hooks"));
}

// The size limit is 1<<20 = 1,048,576 bytes: edge.conf at exactly that size loads, and big.conf,
// one byte more, is listed but refused when loaded. A pipe, a link to a device and a link to a
// folder are not listed.
TEST(LaunchStorage, OnlySmallRegularFilesAreListedAndLoaded) {
    Workspace ws;
    ws.put(false, "fine.conf", "memory 2g\n");
    ws.put(false, "edge.conf", "memory 3g\n");
    fs::resize_file(ws.local() / "edge.conf", 1 << 20);
    ws.put(false, "big.conf", "memory 4g\n");
    fs::resize_file(ws.local() / "big.conf", (1 << 20) + 1);
    fs::create_directories(ws.dir / "ws" / "kept" / "folder");
    ASSERT_TRUE(make_link("../../../kept/folder", ws.local() / "folder.conf"));
#ifndef _WIN32
    // Windows has neither pipes in folders nor /dev/zero.
    ASSERT_TRUE(make_fifo(ws.local() / "pipe.conf"));
    fs::create_symlink("/dev/zero", ws.local() / "zero.conf");
#endif

    EXPECT_EQ(listed(ws.path()), (std::vector<LaunchEntry>{{"big", false}, {"edge", false}, {"fine", false}}));
#ifndef _WIN32
    // The load must answer that the pipe is no regular file, rather than wait for data on it.
    EXPECT_EQ(
        without_blocking_on(ws.local() / "pipe.conf", [&] { return outcome(load_launch(ws.path(), "pipe", false)); }),
        "Launch file is not a regular file");
    // /dev/zero lies outside the workspace, and it is the link rule, not the file type, that
    // refuses it.
    EXPECT_EQ(outcome(load_launch(ws.path(), "zero", false)), kRefused);
#endif
    EXPECT_EQ(outcome(load_launch(ws.path(), "big", false)), "Launch file is too large");
    EXPECT_EQ(load_launch(ws.path(), "edge", false)->memory, "3g");
    // A link to a folder inside the workspace gives the folder error.
    EXPECT_EQ(outcome(load_launch(ws.path(), "folder", false)), "Is a directory");
}

TEST(LaunchStorage, ALaunchFolderSwappedWhileSavingNeverLetsAWriteOut) {
    // Another process turns the launch folder back and forth between a link
    // inside and a link outside while saves run.
    Workspace ws;
    TempDir outside;
    const fs::path vantrel = ws.dir / "ws" / ".vantrel";
    fs::create_directories(vantrel / "inside");
    // launches starts as a relative link to the sibling folder inside.
    ASSERT_TRUE(make_link("inside", vantrel / "launches"));
    int unexpected = 0;
    std::string last_unexpected;
    {
        // Scoped to this block, so the checks below run after the swapper is destroyed.
        LinkSwapper swapper(vantrel / "launches", outside.path(), "inside");
        for (int round = 0; round < 500; ++round) {
            auto saved = save_launch(ws.path(), "a", true, sample());
            // A save may succeed or be refused when it meets the outside link; any other error
            // counts as unexpected.
            if (!saved.ok() && saved.error() != kRefused) {
                ++unexpected;
                last_unexpected = saved.error();
            }
        }
    }
    // The streamed name is built only when the check fails, that is when the folder is not empty,
    // so front() has an element.
    EXPECT_TRUE(fs::is_empty(outside.path())) << names_in(outside.path()).front();
    EXPECT_EQ(unexpected, 0) << last_unexpected;
}

TEST(LaunchStorage, ASaveClearsOldLeftoversOfKilledSaves) {
    namespace detail = platform::open_folder_detail;
    // The name a save writes to is one that the leftover check recognises as temporary.
    EXPECT_TRUE(detail::is_temporary_name(detail::temporary_name("a.conf")));

    Workspace ws;
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // .a.conf.AbCdEfGhIj.tmp and .b.conf.0123456789.tmp, backdated five minutes, are removed even
    // though b is not the launch being saved; .a.conf.short.tmp and notes.tmp stay.
    for (const char* name : {".a.conf.AbCdEfGhIj.tmp", ".a.conf.short.tmp", "notes.tmp", ".b.conf.0123456789.tmp"}) {
        ws.put(true, name, "x");
        fs::last_write_time(ws.shared() / name, long_ago);
    }
    // A fresh leftover may belong to a save still running, so being recent keeps it.
    ws.put(true, ".c.conf.0123456789.tmp", "a save still running");
    // An old leftover in the local folder stays: a shared save removes leftovers only in its own
    // folder.
    ws.put(false, ".d.conf.0123456789.tmp", "another folder");
    fs::last_write_time(ws.local() / ".d.conf.0123456789.tmp", long_ago);

    ASSERT_TRUE(save_launch(ws.path(), "a", true, sample()).ok());
    EXPECT_EQ(names_in(ws.shared()),
              (std::vector<std::string>{".a.conf.short.tmp", ".c.conf.0123456789.tmp", "a.conf", "notes.tmp"}));
    EXPECT_EQ(names_in(ws.local()), std::vector<std::string>{".d.conf.0123456789.tmp"});

    // Once per folder and process: later saves do not list the folder again,
    // so that their cost does not grow with it.
    ws.put(true, ".e.conf.0123456789.tmp", "x");
    fs::last_write_time(ws.shared() / ".e.conf.0123456789.tmp", long_ago);
    ASSERT_TRUE(save_launch(ws.path(), "a", true, default_launch_config()).ok());
    ASSERT_TRUE(save_launch(ws.path(), "b", true, default_launch_config()).ok());
    EXPECT_TRUE(fs::exists(ws.shared() / ".e.conf.0123456789.tmp"));
}

// A save may replace an existing file only if this process last read it, under that name and
// scope, as the bytes now on disk. A load that failed records nothing, a read under another letter
// case does not count, and a file gone since the read may be created anew.
TEST(LaunchStorage, ASaveNeverReplacesAFileThatThisProcessDidNotReadAsItNowStands) {
    const std::string changed = "Launch 'a' was changed on disk", exists = "Launch 'a' already exists";
    struct Case {
        const char* what;
        std::function<void(const Workspace&)> before;  // what happens before the save of "a"
        std::string answer;
    };
    const Case cases[] = {
        {"loaded, then changed on disk",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory 1g\n");
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
             ws.put(true, "a.conf", "memory 16g\n");
         },
         changed},
        {"found absent, then created on disk",
         [](const Workspace& ws) {
             // A load that found no file records that absence, so a file created later counts as a
             // change.
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
             ws.put(true, "a.conf", "memory 16g\n");
         },
         changed},
        {"on disk, never loaded here", [](const Workspace& ws) { ws.put(true, "a.conf", "memory 16g\n"); }, exists},
        {"its load failed: not UTF-8",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory caf\xE9\n");
             ASSERT_FALSE(load_launch(ws.path(), "a", true).ok());
         },
         exists},
        {"its load failed: too large",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory 16g\n");
             fs::resize_file(ws.shared() / "a.conf", (1 << 20) + 1);
             ASSERT_FALSE(load_launch(ws.path(), "a", true).ok());
         },
         exists},
        {"loaded, then made too large on disk",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory 16g\n");
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
             // Growing past the size limit after a good load counts as a change, not as a size
             // error.
             fs::resize_file(ws.shared() / "a.conf", (1 << 20) + 1);
         },
         changed},
        {"a stored launch in another letter case", [](const Workspace& ws) { ws.put(true, "A.conf", "memory 16g\n"); },
         exists},
        {"loaded in another letter case",
         [](const Workspace& ws) {
             ws.put(true, "A.conf", "memory 16g\n");
             // Loading A does not allow saving a: the read counts only for the exact name.
             ASSERT_TRUE(load_launch(ws.path(), "A", true).ok());
         },
         exists},
        {"loaded, then changed and loaded again",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory 1g\n");
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
             ws.put(true, "a.conf", "memory 16g\n");
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
         },
         "ok"},
        {"its load failed, then deleted through the commands",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory caf\xE9\n");
             ASSERT_FALSE(load_launch(ws.path(), "a", true).ok());
             // A delete through the commands clears the record along with the file.
             ASSERT_TRUE(delete_launch(ws.path(), "a", true).ok());
         },
         "ok"},
        {"loaded, then removed on disk",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory 1g\n");
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
             fs::remove(ws.shared() / "a.conf");
         },
         "ok"},
        {"loaded, then written again with the same bytes",
         [](const Workspace& ws) {
             ws.put(true, "a.conf", "memory 1g\n");
             ASSERT_TRUE(load_launch(ws.path(), "a", true).ok());
             // Writing the same bytes back is no change, so the comparison is by content.
             ws.put(true, "a.conf", "memory 1g\n");
         },
         "ok"},
        {"saved here before", [](const Workspace& ws) { ASSERT_TRUE(save_launch(ws.path(), "a", true, {}).ok()); },
         "ok"},
    };
    for (const Case& c : cases) {
        // A new workspace per case, so no record from an earlier case applies.
        Workspace ws;
        c.before(ws);
        std::map<std::string, std::string> before;
        // Every file in the shared folder, temporary ones included, is read first, so a refused
        // save can be shown to have written nothing.
        if (fs::exists(ws.shared()))
            for (const auto& name : names_in(ws.shared())) before[name] = read_file(ws.shared() / name);
        EXPECT_EQ(outcome(save_launch(ws.path(), "a", true, sample())), c.answer) << c.what;
        if (c.answer == "ok") {
            EXPECT_EQ(read_file(ws.shared() / "a.conf"), format_launch_file(sample())) << c.what;
            EXPECT_EQ(*load_launch(ws.path(), "a", true), sample()) << c.what;
        } else {
            std::map<std::string, std::string> after;
            for (const auto& name : names_in(ws.shared())) after[name] = read_file(ws.shared() / name);
            EXPECT_EQ(after, before) << c.what << ": nothing is written";
        }
    }
}

// Names equal but for letter case, ASCII or not, are one launch: saving, renaming or moving onto
// such a name is refused with the requested spelling in the text, and a move checks for case
// variants in the destination scope.
TEST(LaunchStorage, NamesThatDifferOnlyInLetterCaseAreOneLaunch) {
    const std::string upper_a_umlaut = "\xC3\x84", lower_a_umlaut = "\xC3\xA4";
    Workspace ws;
    ws.put(false, "default.conf", "memory 1g\n");
    ws.put(false, "web.conf", "memory 2g\n");
    ws.put(false, lower_a_umlaut + ".conf", "memory 3g\n");
    ws.put(true, "DEFAULT.conf", "memory 4g\n");
    struct Case {
        const char* what;
        std::function<Status()> run;
        std::string answer;
    };
    const Case cases[] = {
        {"new beside another case", [&] { return save_launch(ws.path(), "Default", false, sample()); },
         "Launch 'Default' already exists"},
        {"new beside a non-ASCII case", [&] { return save_launch(ws.path(), upper_a_umlaut, false, sample()); },
         "Launch '" + upper_a_umlaut + "' already exists"},
        {"rename onto another case", [&] { return rename_launch(ws.path(), "web", "Default", false); },
         "Launch 'Default' already exists"},
        {"rename onto a non-ASCII case", [&] { return rename_launch(ws.path(), "web", upper_a_umlaut, false); },
         "Launch '" + upper_a_umlaut + "' already exists"},
        {"rename changing the case alone", [&] { return rename_launch(ws.path(), "default", "DEFAULT", false); },
         "Launch 'DEFAULT' already exists"},
        {"move beside another case", [&] { return move_launch(ws.path(), "default", false, true); },
         "Launch 'default' already exists in shared launches"},
        {"move back beside another case", [&] { return move_launch(ws.path(), "DEFAULT", true, false); },
         "Launch 'DEFAULT' already exists in local launches"},
        {"another name entirely", [&] { return rename_launch(ws.path(), "web", "site", false); }, "ok"},
    };
    // The cases run in order on the same files; only the last, a rename to an unrelated name,
    // changes anything.
    for (const Case& c : cases) EXPECT_EQ(outcome(c.run()), c.answer) << c.what;
    EXPECT_EQ(names_in(ws.local()), (std::vector<std::string>{"default.conf", "site.conf", lower_a_umlaut + ".conf"}));
    EXPECT_EQ(names_in(ws.shared()), std::vector<std::string>{"DEFAULT.conf"});
    EXPECT_EQ(read_file(ws.local() / "default.conf"), "memory 1g\n");
    EXPECT_EQ(read_file(ws.shared() / "DEFAULT.conf"), "memory 4g\n");
}

// The read record moves with its launch: after web is renamed site and moved to shared, each save
// succeeds without a new load.
TEST(LaunchStorage, WhatWasReadFollowsARenameOrMoveAndADeleteForgetsIt) {
    Workspace ws;
    ws.put(false, "web.conf", "memory 1g\n");
    ASSERT_TRUE(load_launch(ws.path(), "web", false).ok());
    ASSERT_TRUE(rename_launch(ws.path(), "web", "site", false).ok());
    EXPECT_EQ(outcome(save_launch(ws.path(), "site", false, sample())), "ok");
    ASSERT_TRUE(move_launch(ws.path(), "site", false, true).ok());
    EXPECT_EQ(outcome(save_launch(ws.path(), "site", true, default_launch_config())), "ok");
    // The old names hold nothing any more.
    ws.put(false, "web.conf", "memory 2g\n");
    ws.put(false, "site.conf", "memory 2g\n");
    // Files created anew under the old names were never read here, so saves onto them are refused.
    EXPECT_EQ(outcome(save_launch(ws.path(), "web", false, sample())), "Launch 'web' already exists");
    EXPECT_EQ(outcome(save_launch(ws.path(), "site", false, sample())), "Launch 'site' already exists");

    // A delete drops the record, so a file made later under that name counts as unread.
    ASSERT_TRUE(delete_launch(ws.path(), "site", true).ok());
    ws.put(true, "site.conf", "memory 3g\n");
    EXPECT_EQ(outcome(save_launch(ws.path(), "site", true, sample())), "Launch 'site' already exists");
    EXPECT_EQ(read_file(ws.shared() / "site.conf"), "memory 3g\n");
}

// An unchanged save keeps the modification time and, on POSIX, the inode: the file is neither
// rewritten nor replaced.
TEST(LaunchStorage, ASaveThatChangesNothingWritesNothingAndAReadOnlyFileIsKept) {
    Workspace ws;
    ASSERT_TRUE(save_launch(ws.path(), "a", false, sample()).ok());
    const fs::path file = ws.local() / "a.conf";
    // Backdated by an hour so that any rewrite would show as a newer time.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto long_ago = fs::last_write_time(file);  // as precise as the file system keeps it
#ifndef _WIN32
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
#endif
    ASSERT_TRUE(save_launch(ws.path(), "a", false, sample()).ok());
    EXPECT_EQ(fs::last_write_time(file), long_ago);
#ifndef _WIN32
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
#endif

    // No write permission (as root too, which the system would let write):
    // not replaced, but a save that changes nothing still passes.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(outcome(save_launch(ws.path(), "a", false, default_launch_config())), "Permission denied");
    EXPECT_EQ(read_file(file), format_launch_file(sample()));
    // The same config as on disk needs no write, so the read-only mode does not matter.
    EXPECT_EQ(outcome(save_launch(ws.path(), "a", false, sample())), "ok");
    // Once the owner may write, a changing save goes through again.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(outcome(save_launch(ws.path(), "a", false, default_launch_config())), "ok");
    EXPECT_EQ(read_file(file), format_launch_file(default_launch_config()));
}

// The writer refuses any text over the reader's 1<<20-byte limit, so every saved file can be
// loaded back.
TEST(LaunchStorage, NoTextLargerThanTheReaderTakesIsWritten) {
    Workspace ws;
    // frame is the text of an all-default file plus the line that an agent_args value adds, so an
    // agent_args of (1<<20) - frame bytes makes the file exactly 1,048,576 bytes, as the ASSERT
    // checks.
    const std::size_t frame = format_launch_file({}).size() + std::string("agent-args \n").size();
    LaunchConfig edge;
    edge.agent_args = std::string((1 << 20) - frame, 'x');
    ASSERT_EQ(format_launch_file(edge).size(), std::size_t{1} << 20);
    LaunchConfig over = edge;
    over.agent_args += 'x';
    EXPECT_EQ(outcome(save_launch(ws.path(), "a", true, over)), "Launch file is too large");
    EXPECT_FALSE(fs::exists(ws.dir / "ws")) << "nothing is made before the refusal";
    EXPECT_EQ(outcome(save_launch(ws.path(), "a", true, edge)), "ok");
    EXPECT_EQ(*load_launch(ws.path(), "a", true), edge);
    // A too-large save over the existing file leaves edge in place.
    EXPECT_EQ(outcome(save_launch(ws.path(), "a", true, over)), "Launch file is too large");
    EXPECT_EQ(*load_launch(ws.path(), "a", true), edge);
}

#ifndef _WIN32
// POSIX descriptor limits.
TEST(LaunchStorage, AFailureToOpenIsAnErrorNeverTheDefaultsOrAnEmptyList) {
    Workspace ws;
    ws.put(false, "a.conf", "memory 2g\n");
    ws.put(true, "b.conf", "memory 3g\n");
    const std::vector<LaunchEntry> all{{"a", false}, {"b", true}};
    int load_errors = 0, list_errors = 0, loaded = 0, listed_all = 0;
    for (int spare = 0; spare <= 12; ++spare) {
        // Room for `spare` more descriptors, no more.
        int lowest_free = ::dup(0);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
        rlimit tight = previous;
        // New descriptors must be numbered below the soft limit, so at most spare more can be
        // opened.
        tight.rlim_cur = static_cast<rlim_t>(lowest_free + spare);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        auto load = load_launch(ws.path(), "a", false);
        auto list = list_launches(ws.path());
        ::setrlimit(RLIMIT_NOFILE, &previous);

        if (load.ok()) {
            EXPECT_EQ(load->memory, "2g") << spare << " spare descriptors";
            ++loaded;
        } else {
            EXPECT_EQ(load.error(), "Too many open files") << spare;
            ++load_errors;
        }
        if (list.ok()) {
            EXPECT_EQ(*list, all) << spare << " spare descriptors";
            ++listed_all;
        } else {
            EXPECT_EQ(list.error(), "Too many open files") << spare;
            ++list_errors;
        }
    }
    EXPECT_GT(load_errors, 0);
    EXPECT_GT(list_errors, 0);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(listed_all, 0);
}
#endif
