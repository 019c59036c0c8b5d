#include "platform/open_folder.hpp"

#include <gtest/gtest.h>

#include <map>

#include "support/file_system.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

constexpr platform::ReadLimit kLimit{1 << 20, "too large", "not regular"};

}  // namespace

TEST(OpenFolder, ListingTellsWhichEntriesArePlainFilesAndFolders) {
    TempDir dir;
    write_file(dir / "file", "x");
    fs::create_directory(dir / "folder");
    ASSERT_TRUE(make_link("file", dir / "link-to-file"));
    ASSERT_TRUE(make_link("folder", dir / "link-to-folder"));
    ASSERT_TRUE(make_link("missing", dir / "dangling"));
    std::map<std::string, bool> expected = {
        {"dangling", false}, {"file", true}, {"folder", false}, {"link-to-file", false}, {"link-to-folder", false}};
    if (running_under_wine()) {
        // Wine shows Windows programs a link to a file as the file, and
        // nothing where a link leads nowhere.
        expected["link-to-file"] = true;
        expected.erase("dangling");
    }
#ifndef _WIN32
    // Windows folders hold no pipes, nor names that are not Unicode.
    ASSERT_TRUE(make_fifo(dir / "pipe"));
    expected["pipe"] = false;
    write_file(dir / "caf\xE9", "not valid Unicode: left out");
#endif

    auto folder = platform::OpenFolder::open(dir.path());
    ASSERT_TRUE(folder.ok()) << folder.error();
    auto entries = folder->entries();
    ASSERT_TRUE(entries.ok()) << entries.error();
    std::map<std::string, bool> plain;
    std::vector<std::string> plain_folders;
    for (const auto& entry : *entries) {
        plain[entry.name] = entry.plain_file;
        if (entry.plain_folder) plain_folders.push_back(entry.name);
    }
    EXPECT_EQ(plain, expected);
    // A link to a folder is no folder of this one.
    EXPECT_EQ(plain_folders, std::vector<std::string>{"folder"});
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

#ifndef _WIN32
// Files under /proc: Linux only.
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
#endif
