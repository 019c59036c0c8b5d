#include "platform/open_folder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/file_system.hpp"
#include "support/result.hpp"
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

TEST(OpenFolder, CreatingAndRenamingNeverReplaceAnything) {
    TempDir dir;
    auto folder = platform::OpenFolder::open(dir.path());
    ASSERT_TRUE(folder.ok()) << folder.error();
    write_file(dir / "taken", "precious");
    fs::create_directory(dir / "folder");
    auto outcome = [](const Result<bool>& r) { return r.ok() ? std::string(*r ? "done" : "taken") : r.error(); };

    EXPECT_EQ(outcome(folder->create_file("new", "fresh")), "done");
    EXPECT_EQ(read_file(dir / "new"), "fresh");
    EXPECT_EQ(outcome(folder->create_file("taken", "other")), "taken");
    EXPECT_EQ(outcome(folder->create_file("folder", "other")), "taken");
    EXPECT_EQ(outcome(folder->rename("new", *folder, "taken")), "taken");
    EXPECT_EQ(outcome(folder->rename("new", *folder, "folder")), "taken");
    EXPECT_EQ(read_file(dir / "taken"), "precious");
    EXPECT_EQ(read_file(dir / "new"), "fresh");
    EXPECT_EQ(outcome(folder->rename("new", *folder, "renamed")), "done");
    EXPECT_EQ(read_file(dir / "renamed"), "fresh");
    if (!running_under_wine()) {
        // A link that leads nowhere holds its name too. (Wine shows Windows
        // programs nothing there.)
        ASSERT_TRUE(make_link("missing", dir / "dangling"));
        EXPECT_EQ(outcome(folder->create_file("dangling", "x")), "taken");
        EXPECT_EQ(outcome(folder->rename("renamed", *folder, "dangling")), "taken");
        EXPECT_FALSE(fs::exists(dir / "missing"));
        fs::remove(dir / "dangling");
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "renamed", "taken"}))
        << "no temporary file is left behind";
}

TEST(OpenFolder, OnlyAMissingEntryOrAFileOnTheWayIsAbsent) {
    TempDir dir;
    write_file(dir / "file", "x");
    fs::create_directory(dir / "folder");
    auto folder = platform::OpenFolder::open(dir.path());
    ASSERT_TRUE(folder.ok()) << folder.error();

    for (const fs::path& absent : {dir / "missing", dir / "missing" / "below", dir / "file" / "below", dir / "file"}) {
        auto opened = platform::OpenFolder::open_if_present(absent);
        ASSERT_TRUE(opened.ok()) << absent << ": " << opened.error();
        EXPECT_FALSE(*opened) << absent;
    }
    EXPECT_TRUE(*platform::OpenFolder::open_if_present(dir / "folder"));
    EXPECT_FALSE(*folder->open_folder_if_present("missing"));
    EXPECT_FALSE(*folder->open_folder_if_present("file"));
    EXPECT_FALSE(*folder->find("missing"));
    EXPECT_FALSE(*folder->read_file_if_present("missing", kLimit));
    EXPECT_EQ(**folder->read_file_if_present("file", kLimit), "x");
    if (!running_under_wine()) {
        // A link through a folder that is not there leads nowhere.
        ASSERT_TRUE(make_link("missing/x.conf", dir / "dangling"));
        EXPECT_FALSE(*folder->find("dangling"));
        EXPECT_FALSE(folder->locate("dangling").ok()) << "nothing can be made where it leads";
    }
    // A name that cannot be an entry is an error, never "not there".
    EXPECT_FALSE(folder->find(std::string("a\0b", 3)).ok());
    EXPECT_FALSE(folder->read_file_if_present(std::string("a\0b", 3), kLimit).ok());
    EXPECT_FALSE(platform::OpenFolder::open_if_present(dir.str() + std::string("\0x", 2)).ok());
}

#ifndef _WIN32
// POSIX permission bits, which the system lets root write through.
TEST(OpenFolder, AFileWithoutWritePermissionIsNotReplaced) {
    TempDir dir;
    auto folder = platform::OpenFolder::open(dir.path());
    ASSERT_TRUE(folder.ok()) << folder.error();
    write_file(dir / "locked", "kept");
    fs::permissions(dir / "locked", fs::perms(0444));
    EXPECT_EQ(folder->replace_file("locked", "new").error(), "Permission denied");
    EXPECT_EQ(read_file(dir / "locked"), "kept");
    fs::permissions(dir / "locked", fs::perms(0644));
    EXPECT_TRUE(folder->replace_file("locked", "new").ok());
    EXPECT_EQ(read_file(dir / "locked"), "new");
}
#endif
