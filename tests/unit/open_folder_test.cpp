#include "platform/open_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

constexpr platform::ReadLimit kLimit{1 << 20, "too large", "not regular"};

}  // namespace

TEST(OpenFolder, ListingTellsWhichEntriesArePlainFiles) {
    TempDir dir;
    write_file(dir / "file", "x");
    fs::create_directory(dir / "folder");
    fs::create_symlink("file", dir / "link-to-file");
    fs::create_directory_symlink("folder", dir / "link-to-folder");
    fs::create_symlink("missing", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    write_file(dir / "caf\xE9", "not valid Unicode: left out");

    auto folder = platform::OpenFolder::open(dir.path());
    ASSERT_TRUE(folder.ok()) << folder.error();
    auto entries = folder->entries();
    ASSERT_TRUE(entries.ok()) << entries.error();
    std::map<std::string, bool> plain;
    for (const auto& entry : *entries) plain[entry.name] = entry.plain_file;
    EXPECT_EQ(plain, (std::map<std::string, bool>{{"dangling", false},
                                                   {"file", true},
                                                   {"folder", false},
                                                   {"link-to-file", false},
                                                   {"link-to-folder", false},
                                                   {"pipe", false}}));
}

TEST(OpenFolder, ReadsWholeFilesOfAnySizeUpToTheLimit) {
    TempDir dir;
    auto folder = platform::OpenFolder::open(dir.path());
    ASSERT_TRUE(folder.ok()) << folder.error();
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65537}, std::size_t{1} << 20}) {
        std::string content(size, 'a');
        if (size > 0) content.back() = 'z';
        write_file(dir / "file", content);
        auto read = folder->read_file("file", kLimit);
        ASSERT_TRUE(read.ok()) << size << ": " << read.error();
        EXPECT_EQ(*read, content) << size;
    }
}

TEST(OpenFolder, FilesThatReportNoSizeAreReadToTheirEndAndStillCapped) {
    // Files under /proc report a size of 0 and hold more: the reading goes
    // on past the reported size, and the limit holds all the same.
    auto status = platform::read_small_file("/proc/self/status", kLimit);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_NE(status->find("\nPid:"), std::string::npos) << *status;
    EXPECT_EQ(status->back(), '\n');

    constexpr platform::ReadLimit tiny{16, "too large", "not regular"};
    EXPECT_EQ(platform::read_small_file("/proc/self/status", tiny).error(), "too large");
}
