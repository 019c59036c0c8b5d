/*
 * Checks inside_workspace against a table of folders and one root, then a few other roots. A
 * folder counts as inside when it is the root or lies below it. A .git folder, in any letter case
 * and at any depth, counts as outside, and so does everything under it. A sibling whose name
 * merely starts with the root's name, such as ws2 or ws-old, is also outside.
 */
#include "config/workspace_access.hpp"

#include <gtest/gtest.h>

using namespace vantrel;
namespace fs = std::filesystem;

TEST(WorkspaceAccess, KnowsWhichFoldersLieInsideTheWorkspace) {
    const fs::path root = "/home/ann/ws";
    struct Case {
        const char* folder;
        bool inside;
    };
    for (const Case& c : std::vector<Case>{
             {"/home/ann/ws", true},
             {"/home/ann/ws/.vantrel/local/launches", true},
             {"/home/ann/ws/.github/workflows", true},
             {"/home/ann/ws/docs/.gitkeep", true},
             {"/home/ann/ws/.git", false},
             {"/home/ann/ws/.git/hooks", false},
             {"/home/ann/ws/.GIT/hooks", false},
             {"/home/ann/ws/vendor/lib/.git", false},
             {"/home/ann/ws2", false},
             {"/home/ann/ws-old/.vantrel", false},
             {"/home/ann", false},
             {"/home/ann/.config/environment.d", false},
             {"/", false},
         }) {
        // The folder is streamed into the failure message so a failing row names itself.
        EXPECT_EQ(inside_workspace(c.folder, root), c.inside) << c.folder;
    }
    // The file-system root and a root with a trailing slash follow the same rules, .git included.
    EXPECT_TRUE(inside_workspace("/ws", "/"));
    EXPECT_FALSE(inside_workspace("/.git", "/"));
    EXPECT_TRUE(inside_workspace("/home/ann/ws/x", "/home/ann/ws/"));
    EXPECT_FALSE(inside_workspace("/home/ann/ws/.git", "/home/ann/ws/"));
}
