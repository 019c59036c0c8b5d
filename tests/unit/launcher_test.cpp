/*
 * Tests how the launcher folder, script and version are found. launcher_dir_candidates lists the
 * folder to search beside the executable, its parent, and .vantrel under home. find_launcher_dir
 * takes the first candidate that holds either script name. launcher_script_in then picks between
 * vantrel.ps1 and vantrel.sh by flavour. launcher_version_in returns the trimmed VERSION.txt text
 * or "unknown". get_vantrel_version and get_vantrel_script_path combine these for the running
 * executable and the home that ScopedHome redirects.
 */
#include "config/launcher.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/file_system.hpp"
#include "support/home.hpp"
#include "support/host.hpp"
#include "support/temp_dir.hpp"
#ifndef _WIN32
#include "support/pipe_guard.hpp"
#endif

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

TEST(LauncherDiscovery, CandidatesInOrderWithTheirLeavingOutRules) {
    using Paths = std::vector<fs::path>;
    const fs::path home = "/home/ann";
    // The executable's folder comes first, then its parent, then home's .vantrel.
    EXPECT_EQ(launcher_dir_candidates(fs::path("/opt/tools/bin/vantrel-ui"), home),
              (Paths{"/opt/tools/bin", "/opt/tools", "/home/ann/.vantrel"}));
    EXPECT_EQ(launcher_dir_candidates(fs::path("/bin/vantrel-ui"), home), (Paths{"/bin", "/", "/home/ann/.vantrel"}));
    // The parent of "/" is itself, so it is listed once. A missing executable path or home drops
    // its own entries.
    EXPECT_EQ(launcher_dir_candidates(fs::path("/vantrel-ui"), home), (Paths{"/", "/home/ann/.vantrel"}));
    EXPECT_EQ(launcher_dir_candidates(std::nullopt, home), (Paths{"/home/ann/.vantrel"}));
    EXPECT_EQ(launcher_dir_candidates(fs::path("/opt/x/vantrel-ui"), std::nullopt), (Paths{"/opt/x", "/opt"}));
    EXPECT_EQ(launcher_dir_candidates(std::nullopt, std::nullopt), Paths{});
}

// Order decides, not which kind of script: each earlier candidate wins once it gains a script.
TEST(LauncherDiscovery, FirstCandidateHoldingAScriptOfAnyKindWins) {
    TempDir root;
    const fs::path bin = root / "tools" / "bin", tools = root / "tools", home = root / "home" / ".vantrel";
    fs::create_directories(bin);
    fs::create_directories(home);
    const std::vector<fs::path> candidates{bin, tools, home};
    EXPECT_EQ(find_launcher_dir(candidates), std::nullopt);

    write_file(home / "vantrel.sh", "");
    EXPECT_EQ(find_launcher_dir(candidates), home);
    write_file(tools / "vantrel.ps1", "");
    EXPECT_EQ(find_launcher_dir(candidates), tools);
    // Only the entry's existence is checked, not whether it is a regular file.
    fs::create_directory(bin / "vantrel.ps1");  // a folder of that name counts
    EXPECT_EQ(find_launcher_dir(candidates), bin);

    // Links are followed: a dangling one is no script, one to a file is.
    TempDir other;
    // make_link takes the target first and the link second. The target does not exist yet, so the
    // link dangles.
    ASSERT_TRUE(make_link(other / "missing.sh", other / "vantrel.sh"));
    EXPECT_EQ(find_launcher_dir({other.path()}), std::nullopt);
    write_file(other / "missing.sh", "");
    EXPECT_EQ(find_launcher_dir({other.path()}), other.path());
}

TEST(LauncherDiscovery, ScriptPreferenceByFlavour) {
    TempDir sh_only, ps1_only, both, none;
    write_file(sh_only / "vantrel.sh", "");
    write_file(ps1_only / "vantrel.ps1", "");
    write_file(both / "vantrel.sh", "");
    write_file(both / "vantrel.ps1", "");
    struct Case {
        const TempDir* folder;
        Flavor flavor;
        const char* script;  // nullptr: none
    };
    // When both scripts are present, Windows prefers ps1 and POSIX prefers sh. A single script is
    // used whatever the flavour.
    for (const Case& c : std::vector<Case>{
             {&sh_only, Flavor::windows, "vantrel.sh"},
             {&ps1_only, Flavor::windows, "vantrel.ps1"},
             {&both, Flavor::windows, "vantrel.ps1"},
             {&sh_only, Flavor::posix, "vantrel.sh"},
             {&ps1_only, Flavor::posix, "vantrel.ps1"},
             {&both, Flavor::posix, "vantrel.sh"},
             {&none, Flavor::posix, nullptr},
             {&none, Flavor::windows, nullptr},
         }) {
        auto script = launcher_script_in(c.folder->path(), c.flavor);
        if (c.script == nullptr) {
            EXPECT_EQ(script, std::nullopt);
        } else {
            EXPECT_EQ(script, c.folder->path() / c.script);
        }
    }
}

TEST(LauncherDiscovery, VersionIsTheTrimmedTextOrUnknown) {
    struct Case {
        const char* content;  // nullptr: no file
        const char* version;
    };
    // An empty or all-whitespace file gives "" rather than "unknown". Trimming strips non-ASCII
    // White_Space at both ends but keeps inner newlines. Bytes that are not valid UTF-8 give
    // "unknown".
    for (const Case& c : std::vector<Case>{
             {"1.4.2\r\n", "1.4.2"},
             {"", ""},
             {" \t\n", ""},
             {"\xC2\xA0\xE2\x80\x83 2.0-rc1\xE3\x80\x80\xC2\x85", "2.0-rc1"},
             {"1.0\nbuilt today\n", "1.0\nbuilt today"},
             {"\xE2\x80\x8B"
              "1.0",
              "\xE2\x80\x8B"
              "1.0"},  // zero-width space is not White_Space
             {"caf\xE9", "unknown"},
             {nullptr, "unknown"},
         }) {
        TempDir folder;
        if (c.content) write_file(folder / "VERSION.txt", c.content);
        EXPECT_EQ(launcher_version_in(folder.path()), c.version) << (c.content ? c.content : "<none>");
    }
    // A folder named VERSION.txt, or no launcher folder at all, also answers "unknown".
    TempDir folder;
    fs::create_directory(folder / "VERSION.txt");
    EXPECT_EQ(launcher_version_in(folder.path()), "unknown");
    EXPECT_EQ(launcher_version_in(std::nullopt), "unknown");
}

TEST(LauncherDiscovery, CommandsFindTheLauncherInTheHomeFolder) {
    // The test executable's folders hold no launcher, so home decides.
    TempDir home;
    ScopedHome env(home.path());
    // Nothing is installed yet, so the version is "unknown" and the script lookup fails with this
    // text.
    EXPECT_EQ(get_vantrel_version(), "unknown");
    EXPECT_EQ(get_vantrel_script_path().error(), "Could not find vantrel launcher script");
    write_file(home / ".vantrel" / "vantrel.ps1", "");
    write_file(home / ".vantrel" / "VERSION.txt", "3.1\n");
    EXPECT_EQ(get_vantrel_version(), "3.1");
    // With only the ps1 present, it is chosen on every host.
    EXPECT_EQ(*get_vantrel_script_path(), (home / ".vantrel" / "vantrel.ps1").string());
    write_file(home / ".vantrel" / "vantrel.sh", "");
    const char* preferred = host_flavor == Flavor::windows ? "vantrel.ps1" : "vantrel.sh";
    // Once both exist, the host's flavour picks the script.
    EXPECT_EQ(*get_vantrel_script_path(), (home / ".vantrel" / preferred).string());
}

// The version file lies beside the launcher, where anyone may put anything:
// whatever is not a small regular text file answers "unknown", at once.
TEST(LauncherDiscovery, AVersionFileThatIsNoSmallRegularFileAnswersUnknownAtOnce) {
    TempDir home;
    ScopedHome env(home.path());
    const fs::path launcher = home / ".vantrel";
    const fs::path version = launcher / "VERSION.txt";
    fs::create_directories(launcher);
    write_file(launcher / "vantrel.sh", "");
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string answer;
        bool fifo = false;
    };
    // 4096 bytes are accepted whole, but one byte more (a newline that trimming would drop) gives
    // "unknown". So the size cap is 4096 bytes and applies before trimming.
    const std::string page(4096, '7');
    std::vector<Case> cases{
        {"4 KiB of version", [&] { write_file(version, page); }, page},
        {"4 KiB and white space", [&] { write_file(version, page + "\n"); }, "unknown"},
        {"a large file",
         [&] {
             write_file(version, "1");
             // resize_file grows it to 16 << 20 = 16,777,216 bytes.
             fs::resize_file(version, 16 << 20);
         },
         "unknown"},
        {"a folder", [&] { fs::create_directory(version); }, "unknown"},
        {"a link to a version file",
         [&] {
             write_file(launcher / "real-version", "2.0\n");
             // The relative target resolves from the link's own folder, and the link is followed.
             ASSERT_TRUE(make_link("real-version", version));
         },
         "2.0"},
    };
#ifndef _WIN32
    // Windows folders hold neither pipes nor links to devices.
    cases.push_back({"a pipe", [&] { ASSERT_TRUE(make_fifo(version)); }, "unknown", true});
    // A followed link that ends at a device is refused like any file that is not regular.
    for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/null"})
        cases.push_back(
            {std::string("a link to ") + device, [&, device] { fs::create_symlink(device, version); }, "unknown"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh launcher folder holding only vantrel.sh, so no earlier
        // version entry carries over.
        ASSERT_TRUE(remove_tree(launcher));
        fs::create_directories(launcher);
        write_file(launcher / "vantrel.sh", "");
        c.make();
#ifndef _WIN32
        if (c.fifo) {
            // A pipe case is read under without_blocking_on, and continue skips the plain read
            // below.
            EXPECT_EQ(without_blocking_on(version, [] { return get_vantrel_version(); }), c.answer);
            continue;
        }
#endif
        EXPECT_EQ(get_vantrel_version(), c.answer);
    }
}
