#include "platform/files.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

TEST(Files, ReplaceWritesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    fs::path file = dir / "a.conf";
    for (const char* content : {"one\n", "", "two\r\nlines\n"}) {
        ASSERT_TRUE(platform::replace_file_atomically(file, content).ok());
        EXPECT_EQ(read_file(file), content);
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.conf"}));
}

#ifndef _WIN32
// POSIX permission bits; writing through links on Windows belongs to the
// link code's own tests.
TEST(Files, ReplaceKeepsModeAndLinksAndLeavesNoTemporaryFile) {
    TempDir dir;
    fs::path file = dir / "a.conf";
    ASSERT_TRUE(platform::replace_file_atomically(file, "one\n").ok());
    EXPECT_EQ(read_file(file), "one\n");
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0666 & ~mask));

    fs::permissions(file, static_cast<fs::perms>(0600));
    ASSERT_TRUE(platform::replace_file_atomically(file, "two").ok());
    EXPECT_EQ(read_file(file), "two");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0600));

    fs::create_directory(dir / "real");
    fs::create_symlink("real/target.conf", dir / "link.conf");
    ASSERT_TRUE(platform::replace_file_atomically(dir / "link.conf", "via link").ok());  // dangling: creates target
    EXPECT_TRUE(fs::is_symlink(dir / "link.conf"));
    EXPECT_EQ(read_file(dir / "real" / "target.conf"), "via link");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.conf", "link.conf", "real"}));
    EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"target.conf"}));
}
#endif

TEST(Files, FailedReplaceLeavesOldContentAndNoTemporaryFile) {
    TempDir dir;
    fs::create_directory(dir / "folder.conf");
    auto status = platform::replace_file_atomically(dir / "folder.conf", "x");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Is a directory");
    EXPECT_FALSE(platform::replace_file_atomically(dir / "missing" / "x.conf", "x").ok());
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder.conf"}));
}

TEST(Files, ReadsWholeFilesWithUtf8Check) {
    TempDir dir;
    write_file(dir / "ok.txt", "caf\xC3\xA9");
    write_file(dir / "bad.txt", "caf\xE9");
    EXPECT_EQ(*platform::read_text_file(dir / "ok.txt"), "caf\xC3\xA9");
    EXPECT_EQ(platform::read_text_file(dir / "bad.txt").error(), "stream did not contain valid UTF-8");
    EXPECT_EQ(*platform::read_file_bytes(dir / "bad.txt"), "caf\xE9");
    EXPECT_EQ(platform::read_text_file(dir / "missing").error(), "No such file or directory");
    EXPECT_EQ(platform::read_text_file(dir.path()).error(), "Is a directory");

    // Larger than any one buffer, and files that report no size (/proc,
    // Linux only), come whole.
    std::string large(300'000, 'x');
    large.back() = 'y';
    write_file(dir / "large.txt", large);
    EXPECT_EQ(*platform::read_file_bytes(dir / "large.txt"), large);
#ifndef _WIN32
    auto status = platform::read_file_bytes("/proc/self/status");
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_NE(status->find("\nPid:"), std::string::npos) << *status;
#endif
}

TEST(Files, CreatesFoldersButNotOverAFile) {
    TempDir dir;
    EXPECT_TRUE(platform::create_folders(dir / "a" / "b").ok());
    EXPECT_TRUE(platform::create_folders(dir / "a" / "b").ok());
    write_file(dir / "file", "x");
    EXPECT_FALSE(platform::create_folders(dir / "file").ok());
    EXPECT_FALSE(platform::create_folders(dir / "file" / "sub").ok());
}
