#include "platform/open_folder.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/files.hpp"
#include "support/file_system.hpp"
#include "support/result.hpp"
#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"
#ifndef _WIN32
#include "support/pipe_guard.hpp"
#endif

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// The system's text for a name that is not there.
std::string no_such_file_text() {
#ifdef _WIN32
    return std::system_category().message(ERROR_FILE_NOT_FOUND);
#else
    return "No such file or directory";
#endif
}

constexpr platform::ReadLimit kLimit{1 << 20, "Test file"};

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

    constexpr platform::ReadLimit tiny{16, "Status file"};
    EXPECT_EQ(platform::read_small_file("/proc/self/status", tiny).error(), "Status file is too large");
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

// Every file that someone else can put in place is read by one reader, by
// path (links followed) or as an entry of an open folder (a link refused).
TEST(FileReader, ReadsSmallRegularFilesAndRefusesEverythingElseNamingTheFile) {
    constexpr platform::ReadLimit limit{64, "Test file"};
    const std::string fits(64, 'a');
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;  // puts the entry at the path
        std::string by_path;                        // the content, or the error
        std::optional<std::string> in_folder;       // when it differs
        bool fifo = false;
    };
    const std::optional<std::string> same;
    auto file = [](std::string content) { return [content](const fs::path& at) { write_file(at, content); }; };
    std::vector<Case> cases{
        {"empty file", file(""), "", same},
        {"small file", file("1.4.2\r\n"), "1.4.2\r\n", same},
        {"file at the limit", file(fits), fits, same},
        {"one byte over the limit", file(fits + "b"), "Test file is too large", same},
        {"folder", [](const fs::path& at) { fs::create_directory(at); }, "Is a directory", same},
        {"absent", [](const fs::path&) {}, no_such_file_text(), same},
        {"link to a file",
         [](const fs::path& at) {
             write_file(at.parent_path() / "target", "via link");
             ASSERT_TRUE(make_link("target", at));
         },
         "via link", "Too many levels of symbolic links"},
        {"link that leads nowhere", [](const fs::path& at) { ASSERT_TRUE(make_link("missing", at)); },
         "No such file or directory", "Too many levels of symbolic links"},
    };
    if (running_under_wine()) {
        // Wine shows Windows programs a link to a file as the file, and
        // nothing where a link leads nowhere.
        cases[6].in_folder = "via link";
        cases.pop_back();
    }
#ifndef _WIN32
    // Windows folders hold neither pipes nor links to devices. A device is
    // never even opened; a pipe's open must not wait for a writer.
    const std::string not_regular = "Test file is not a regular file";
    auto device = [](const char* device_path) {
        return [device_path](const fs::path& at) { fs::create_symlink(device_path, at); };
    };
    cases.push_back({"pipe", [](const fs::path& at) { ASSERT_TRUE(make_fifo(at)); }, not_regular, {}, true});
    cases.push_back({"link to a pipe",
                     [](const fs::path& at) {
                         ASSERT_TRUE(make_fifo(at.parent_path() / "pipe"));
                         fs::create_symlink("pipe", at);
                     },
                     not_regular, "Too many levels of symbolic links", true});
    for (const char* name : {"/dev/zero", "/dev/urandom", "/dev/null", "/dev/tty"})
        cases.push_back(
            {std::string("link to ") + name, device(name), not_regular, "Too many levels of symbolic links"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path at = dir / "entry";
        c.make(at);
        auto outcome = [](const Result<std::string>& read) { return read ? *read : read.error(); };
        auto by_path = [&] { return outcome(platform::read_small_file(at, limit)); };
        auto in_folder = [&] {
            auto folder = platform::OpenFolder::open(dir.path());
            return folder ? outcome(folder->read_file("entry", limit)) : folder.error();
        };
#ifndef _WIN32
        if (c.fifo) {
            EXPECT_EQ(without_blocking_on(at, by_path), c.by_path);
            EXPECT_EQ(without_blocking_on(at, in_folder), c.in_folder.value_or(c.by_path));
            continue;
        }
#endif
        EXPECT_EQ(by_path(), c.by_path);
        EXPECT_EQ(in_folder(), c.in_folder.value_or(c.by_path));
    }
}

TEST(FileReader, TextMustBeValidUtf8) {
    constexpr platform::ReadLimit limit{64, "Test file"};
    TempDir dir;
    write_file(dir / "ok.txt", "caf\xC3\xA9");
    write_file(dir / "bad.txt", "caf\xE9");
    EXPECT_EQ(*platform::as_utf8_text(platform::read_small_file(dir / "ok.txt", limit)), "caf\xC3\xA9");
    EXPECT_EQ(platform::as_utf8_text(platform::read_small_file(dir / "bad.txt", limit)).error(),
              "stream did not contain valid UTF-8");
    EXPECT_EQ(platform::as_utf8_text(platform::read_small_file(dir / "missing", limit)).error(), no_such_file_text());
}

// A file may grow (or, under /proc, report no size) between the look at its
// size and its end: the reading goes on past the size it reported and stops
// one byte past the limit.
TEST(FileReader, StopsAFileThatGrowsPastTheLimitWhileItIsRead) {
    constexpr platform::ReadLimit limit{100, "Test file"};
    struct Case {
        std::uintmax_t reported;  // the size when the file was opened
        std::size_t holds;        // what reading it gives
        std::string outcome;      // "whole", or the error
        std::size_t most_read;    // at most this much was read of it
    };
    for (const Case& c : std::vector<Case>{
             {10, 10, "whole", 11},
             {0, 0, "whole", 1},
             {0, 100, "whole", 101},
             {10, 100, "whole", 101},
             {0, 101, "Test file is too large", 101},
             {10, 1'000'000, "Test file is too large", 101},
             {100, 1'000'000, "Test file is too large", 101},
         }) {
        std::size_t given = 0;
        auto read = platform::open_folder_detail::read_to_end(
            c.reported, limit, [&](char* buffer, std::size_t room) -> Result<std::size_t> {
                // A few bytes at a time, as a file being written gives them.
                std::size_t n = std::min({room, c.holds - given, std::size_t{7}});
                std::fill_n(buffer, n, 'x');
                given += n;
                return n;
            });
        SCOPED_TRACE(std::to_string(c.reported) + " reported, " + std::to_string(c.holds) + " held");
        EXPECT_EQ(read ? "whole" : read.error(), c.outcome);
        if (read) {
            EXPECT_EQ(*read, std::string(c.holds, 'x'));
        }
        EXPECT_LE(given, c.most_read);
    }
}
