/*
 * Checks platform::replace_file_atomically and platform::create_folders against real files in a
 * TempDir. Each replace test writes through the function, reads the file back with read_file and
 * lists the folder with names_in, so a stray temporary file or a changed name shows up as a wrong
 * listing. The cases cover plain contents, kept POSIX mode bits, writing through links, refused
 * targets, and clearing only stale temporary files of the same name.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/file_system.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

// The empty string is among the contents, so a replace must also leave a zero-length file rather
// than keep the earlier text.
TEST(Files, ReplaceWritesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    fs::path file = dir / "a.conf";
    for (const char* content : {"one\n", "", "two\r\nlines\n"}) {
        ASSERT_TRUE(platform::replace_file_atomically(file, content).ok());
        EXPECT_EQ(read_file(file), content);
    }
    // After three replaces only the target remains, so none of them left a temporary name behind.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.conf"}));
}

TEST(Files, ReplaceKeepsModeAndLinksAndLeavesNoTemporaryFile) {
    TempDir dir;
    fs::path file = dir / "a.conf";
    ASSERT_TRUE(platform::replace_file_atomically(file, "one\n").ok());
    EXPECT_EQ(read_file(file), "one\n");
#ifndef _WIN32
    // POSIX permission bits.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // A new file gets 0666 less the process umask, which can only be read by setting it, so it is
    // set to 0 and put straight back; with the common mask 022 this expects 0644.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0666 & ~mask));

    // Narrowing the mode to 0600 means the next replace must carry the old file's mode over
    // instead of using the default.
    fs::permissions(file, static_cast<fs::perms>(0600));
    ASSERT_TRUE(platform::replace_file_atomically(file, "two").ok());
    EXPECT_EQ(read_file(file), "two");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0600));
#endif

    // A link is written through and stays a link.
    write_file(dir / "real" / "kept.conf", "old");
    // The link target is relative, so it resolves from the link's own folder to
    // dir/real/kept.conf.
    ASSERT_TRUE(make_link(fs::path("real") / "kept.conf", dir / "kept-link.conf"));
    ASSERT_TRUE(platform::replace_file_atomically(dir / "kept-link.conf", "via link").ok());
    // The link is not turned into a regular file; the new text lands in its target.
    EXPECT_TRUE(is_link(dir / "kept-link.conf"));
    EXPECT_EQ(read_file(dir / "real" / "kept.conf"), "via link");
#ifndef _WIN32
    // One that leads nowhere creates its target. (Windows will not open
    // through such a link, and wine shows nothing in its place.)
    ASSERT_TRUE(make_link("real/target.conf", dir / "link.conf"));
    ASSERT_TRUE(platform::replace_file_atomically(dir / "link.conf", "via link").ok());
    EXPECT_TRUE(is_link(dir / "link.conf"));
    EXPECT_EQ(read_file(dir / "real" / "target.conf"), "via link");
    // Removed so that the closing listings are the same on POSIX and Windows.
    fs::remove(dir / "link.conf");
    fs::remove(dir / "real" / "target.conf");
#endif
    // Nothing but the files made here is in either folder, so no replace left a temporary file
    // beside the link or beside its target.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.conf", "kept-link.conf", "real"}));
    EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"kept.conf"}));
}

TEST(Files, FailedReplaceLeavesOldContentAndNoTemporaryFile) {
    TempDir dir;
    // A folder under the target name cannot be replaced, and the reason comes back as text.
    fs::create_directory(dir / "folder.conf");
    auto status = platform::replace_file_atomically(dir / "folder.conf", "x");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Is a directory");
    // A missing parent folder is not created; the replace fails instead.
    EXPECT_FALSE(platform::replace_file_atomically(dir / "missing" / "x.conf", "x").ok());
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder.conf"}));
}

TEST(Files, ReplaceClearsOnlyOldLeftoversOfTheSameFile) {
    // The folder may be the home folder: temporary files of other names,
    // and those of a save that may still run, stay.
    TempDir dir;
    // Five minutes back makes these leftovers old; the one written next keeps the current time and
    // so stands for a save that may still run.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : {".list.json.AbCdEfGhIj.tmp", ".other.json.AbCdEfGhIj.tmp", ".list.json.x.tmp"}) {
        write_file(dir / name, "x");
        fs::last_write_time(dir / name, long_ago);
    }
    write_file(dir / ".list.json.0123456789.tmp", "a save still running");
    ASSERT_TRUE(platform::replace_file_atomically(dir / "list.json", "[]").ok());
    // Only .list.json.AbCdEfGhIj.tmp is gone: it is old and carries this file's name; the one with
    // a one-character middle part, the one of another file and the fresh one all stay.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".list.json.0123456789.tmp", ".list.json.x.tmp",
                                                              ".other.json.AbCdEfGhIj.tmp", "list.json"}));
}

TEST(Files, CreatesFoldersButNotOverAFile) {
    TempDir dir;
    EXPECT_TRUE(platform::create_folders(dir / "a" / "b").ok());
    // Calling again on folders that exist already still succeeds.
    EXPECT_TRUE(platform::create_folders(dir / "a" / "b").ok());
    write_file(dir / "file", "x");
    // A file at the path, or in the middle of it, makes creation fail.
    EXPECT_FALSE(platform::create_folders(dir / "file").ok());
    EXPECT_FALSE(platform::create_folders(dir / "file" / "sub").ok());
}
