#include "config/profiles.hpp"

#include <gtest/gtest.h>

#include <map>

#include "commands/record_answers.hpp"
#include "support/file_system.hpp"
#include "support/home.hpp"
#include "support/printers.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

TEST(Profiles, NamesFromSiblingFoldersInListingOrder) {
    TempDir root;
    TempDir elsewhere;
    fs::create_directory(elsewhere / "target");
    // What each entry contributes, when it contributes at all.
    const std::map<std::string, std::vector<std::string>> contributes = {
        {"config.gpu.node", {"gpu", "node"}}, {"config.gpu..gpu", {"gpu"}}, {"config.b", {"b"}}, {"config.a", {"a"}},
        {"config.linked", {"linked"}},
    };
    for (const char* folder : {"config.gpu.node", "config.gpu..gpu", "config.b", "config.a", "config.", "Config.x",
                               "configx", "other.config.y"})
        fs::create_directory(root / folder);
    write_file(root / "config.file", "");
    ASSERT_TRUE(make_link(elsewhere / "target", root / "config.linked"));
    ASSERT_TRUE(make_link(elsewhere / "missing", root / "config.dangling"));

    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(root.path())) {
        auto found = contributes.find(entry.path().filename().string());
        if (found == contributes.end()) continue;
        for (const std::string& name : found->second)
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) expected.push_back(name);
    }
    ASSERT_EQ(expected.size(), 5u);
    // No folder named "config" is needed: the profiles are its siblings.
    EXPECT_EQ(list_config_profiles(root / "config"), expected);

    // The prefix is the last component of the path given.
    fs::create_directory(root / "profile.p");
    EXPECT_EQ(list_config_profiles(root / "profile"), std::vector<std::string>{"p"});
    EXPECT_EQ(list_config_profiles(root / "missing" / "config"), std::vector<std::string>{});
    EXPECT_EQ(list_config_profiles(fs::path("config")), std::vector<std::string>{});  // no parent
}

TEST(Profiles, ScopesInOrderEachLeftOutWithoutItsFolder) {
    TempDir launcher, home, workspace;
    fs::create_directory(launcher / "config.gpu");
    fs::create_directories(home / ".vantrel" / "config.gpu.mine");
    fs::create_directories(workspace / ".vantrel" / "config.gpu");
    const std::string ws = workspace.str();
    using Entries = std::vector<ProfileEntry>;
    // Within one scope the order is the file system's: compare those as sets.
    auto sorted = [](Entries entries) {
        std::sort(entries.begin(), entries.end(),
                  [](const ProfileEntry& a, const ProfileEntry& b) { return a.name < b.name; });
        return entries;
    };
    auto all = discover_profiles_in(launcher.path(), home.path(), ws);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], (ProfileEntry{"gpu", "global"}));
    EXPECT_EQ(sorted({all[1], all[2]}), sorted({{"gpu", "user"}, {"mine", "user"}}));
    EXPECT_EQ(all[3], (ProfileEntry{"gpu", "project"}));

    EXPECT_EQ(discover_profiles_in(launcher.path(), std::nullopt, ""), (Entries{{"gpu", "global"}}));
    EXPECT_EQ(discover_profiles_in(std::nullopt, std::nullopt, ws), (Entries{{"gpu", "project"}}));
    EXPECT_EQ(discover_profiles_in(std::nullopt, std::nullopt, (workspace / "nowhere").string()), Entries{});
    // A workspace with a NUL byte names no folder; cut short at it, it would
    // name one whose config.* siblings are listed.
    fs::create_directory(workspace / "config.cut");
    EXPECT_EQ(discover_profiles_in(std::nullopt, std::nullopt, ws + std::string(1, '\0') + "/x"), Entries{});

    ScopedHome env(home.path());
    EXPECT_EQ(sorted(discover_profiles("")), sorted({{"gpu", "user"}, {"mine", "user"}}));
    EXPECT_EQ(answer_json(ProfileEntry{"gpu", "user"}), R"({"name":"gpu","scope":"user"})");
}

TEST(Profiles, TheWorkspaceScopeListsOnlyWhatLiesInsideTheWorkspace) {
    TempDir outside, ws;
    fs::create_directories(outside.path() / "config.client-acme");
    fs::create_directories(outside.path() / "config.vpn");
    auto project = [](const fs::path& workspace) {
        std::vector<std::string> names;
        for (const auto& entry : discover_profiles_in(std::nullopt, std::nullopt, workspace.string())) {
            EXPECT_EQ(entry.scope, "project");
            names.push_back(entry.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;

    // .vantrel itself a link out of the workspace: the folder names of the
    // place it leads to stay unseen.
    const fs::path leads_out = ws / "leads-out";
    fs::create_directories(leads_out);
    ASSERT_TRUE(make_link(outside.path(), leads_out / ".vantrel"));
    EXPECT_EQ(project(leads_out), Names{});

    // A profile link out of the workspace, or into a .git folder, is not a
    // profile; links that stay inside are.
    const fs::path mixed = ws / "mixed";
    fs::create_directories(mixed / ".vantrel" / "config.own");
    fs::create_directories(mixed / "shared-profiles" / "gpu");
    fs::create_directories(mixed / ".git" / "hooks");
    ASSERT_TRUE(make_link(outside.path() / "config.client-acme", mixed / ".vantrel" / "config.acme"));
    ASSERT_TRUE(make_link(mixed / ".git" / "hooks", mixed / ".vantrel" / "config.hooks"));
    ASSERT_TRUE(make_link(fs::path("..") / "shared-profiles" / "gpu", mixed / ".vantrel" / "config.gpu"));
    write_file(mixed / ".vantrel" / "config.file", "");
    EXPECT_EQ(project(mixed), (Names{"gpu", "own"}));

    // .vantrel a link to a folder inside the workspace.
    const fs::path moved = ws / "moved";
    fs::create_directories(moved / "settings" / "config.node.gpu");
    ASSERT_TRUE(make_link(fs::path("settings"), moved / ".vantrel"));
    EXPECT_EQ(project(moved), (Names{"gpu", "node"}));
}
