/*
 * Checks how the starting workspace folder is chosen. gather_startup_facts collects the first
 * argument, whether it is a folder, the executable path and the working directory into
 * StartupFacts; resolve_initial_workspace then applies the rule to those facts under a path
 * Flavor, using same_path and parent_folder to compare the working directory with the executable's
 * folder. The rule is tested with hand-made facts for both flavours, so it runs the same on any
 * host. The last test reads one InitialWorkspace from many threads at once.
 */
#include "commands/initial_workspace.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/paths.hpp"
#include "platform/thread.hpp"

using namespace vantrel;

// Under Windows rules the separator kind, a trailing or doubled separator, "." parts and the drive
// letter's case are ignored, while case past the drive, ".." parts, the drive itself and a missing
// drive all count. Under POSIX rules a backslash is an ordinary character and case counts.
TEST(InitialWorkspace, ComparesPathsByFlavourRules) {
    struct Case {
        const char* a;
        const char* b;
        Flavor flavor;
        bool same;
    };
    for (const Case& c : std::vector<Case>{
             {R"(C:\Tools\App)", R"(C:\Tools\App\)", Flavor::windows, true},
             {R"(C:\Tools\App)", "C:/Tools/App", Flavor::windows, true},
             {R"(C:\Tools\App)", R"(c:\Tools\App)", Flavor::windows, true},
             {R"(C:\Tools\\.\App)", R"(C:\Tools\App)", Flavor::windows, true},
             {R"(C:\Tools\App)", R"(C:\tools\app)", Flavor::windows, false},
             {R"(C:\Tools\..\App)", R"(C:\App)", Flavor::windows, false},
             {R"(C:\App)", R"(D:\App)", Flavor::windows, false},
             {R"(C:\App)", R"(\App)", Flavor::windows, false},
             {"/opt/app", "/opt/app/", Flavor::posix, true},
             {"/opt//./app", "/opt/app", Flavor::posix, true},
             {"/opt/app", "opt/app", Flavor::posix, false},
             {R"(/opt\app)", "/opt/app", Flavor::posix, false},
             {"/Opt/app", "/opt/app", Flavor::posix, false},
         }) {
        EXPECT_EQ(same_path(c.a, c.b, c.flavor), c.same) << c.a << " vs " << c.b;
    }
}

TEST(InitialWorkspace, FindsTheExecutableFolder) {
    EXPECT_EQ(parent_folder("/opt/app/vantrel-ui", Flavor::posix), "/opt/app");
    EXPECT_EQ(parent_folder("/vantrel-ui", Flavor::posix), "/");
    EXPECT_EQ(parent_folder(R"(C:\Tools\App\vantrel-ui.exe)", Flavor::windows), R"(C:\Tools\App)");
    EXPECT_EQ(parent_folder(R"(C:\vantrel-ui.exe)", Flavor::windows), R"(C:\)");
    // A bare name and the root itself have no parent folder.
    EXPECT_EQ(parent_folder("vantrel-ui", Flavor::posix), std::nullopt);
    EXPECT_EQ(parent_folder("/", Flavor::posix), std::nullopt);
}

// A folder argument wins and is returned as typed; otherwise the working directory is returned,
// unless it is the executable's folder or cannot be read, both of which give an empty result.
// Without a usable executable folder nothing is compared.
TEST(InitialWorkspace, ResolvesByTheStartUpRule) {
    struct Case {
        const char* label;
        StartupFacts facts;
        Flavor flavor;
        std::string expected;
    };
    const auto exe_win = std::string(R"(C:\Tools\App\vantrel-ui.exe)");
    for (const Case& c : std::vector<Case>{
             {"existing folder argument kept as passed", {".", true, exe_win, R"(C:\Work)"}, Flavor::windows, "."},
             {"argument with trailing separator kept",
              {"proj/", true, "/opt/app/vantrel-ui", "/home/u"},
              Flavor::posix,
              "proj/"},
             {"argument that is no folder ignored",
              {"notes.txt", false, exe_win, R"(C:\Work)"},
              Flavor::windows,
              R"(C:\Work)"},
             {"started from the executable folder",
              {std::nullopt, false, exe_win, R"(c:/Tools/App/)"},
              Flavor::windows,
              ""},
             {"folder differs in case beyond the drive",
              {std::nullopt, false, R"(C:\tools\app\vantrel-ui.exe)", R"(C:\Tools\App)"},
              Flavor::windows,
              R"(C:\Tools\App)"},
             {"started from the posix executable folder",
              {std::nullopt, false, "/opt/app/vantrel-ui", "/opt/app/"},
              Flavor::posix,
              ""},
             {"root working directory", {std::nullopt, false, "/opt/app/vantrel-ui", "/"}, Flavor::posix, "/"},
             {"unreadable working directory",
              {std::nullopt, false, "/opt/app/vantrel-ui", std::nullopt},
              Flavor::posix,
              ""},
             {"unknown executable skips the comparison",
              {std::nullopt, false, std::nullopt, "/opt/app"},
              Flavor::posix,
              "/opt/app"},
             {"executable without parent skips the comparison",
              {std::nullopt, false, "vantrel-ui", "/opt/app"},
              Flavor::posix,
              "/opt/app"},
         }) {
        // For example, C:\Tools\App\vantrel-ui.exe has the parent C:\Tools\App, and c:/Tools/App/
        // matches it once drive case, separators and the trailing separator are set aside, so the
        // result is empty; C:\tools\app differs past the drive and keeps the working directory.
        EXPECT_EQ(resolve_initial_workspace(c.facts, c.flavor), c.expected) << c.label;
    }
}

TEST(InitialWorkspace, GathersFactsFromTheProcess) {
    // A first argument that is not UTF-8 never stops the program: it counts as none.
    StartupFacts facts = gather_startup_facts({"vantrel-ui", "\xFF\xFE", "/"});
    // The argument that is not UTF-8 is dropped, and the "/" after it is not taken in its place.
    EXPECT_FALSE(facts.first_argument.has_value());
    ASSERT_TRUE(facts.working_directory.has_value());
    // Working directory and executable path are read from the running process.
    EXPECT_TRUE(facts.executable_path.has_value());

    facts = gather_startup_facts({"vantrel-ui", "/", "ignored"});
    // Only the first argument is looked at; the one after it plays no part here.
    EXPECT_EQ(facts.first_argument, "/");
    EXPECT_TRUE(facts.first_argument_is_directory);
}

#ifdef _WIN32
TEST(InitialWorkspace, ABareDriveIsAFolderAndAPathKeepsItsCharactersAroundAnUnpairedSurrogate) {
    // A bare drive such as C: counts as a folder and is kept unchanged as the workspace.
    StartupFacts facts = gather_startup_facts({"vantrel-ui.exe", "C:"});
    EXPECT_TRUE(facts.first_argument_is_directory);
    EXPECT_EQ(resolve_initial_workspace(facts, Flavor::windows), "C:");
    // The working folder (or an argument) as text: one unpaired surrogate
    // no longer turns every non-ASCII character into "?".
    EXPECT_EQ(platform::path_to_utf8_lossy(std::filesystem::path(L"C:\\T\u00f6ols\\\xD800x")),
              "C:\\T\xC3\xB6ols\\\xEF\xBF\xBDx");
}
#endif

// Eight detached threads each read the value 1000 times. Every thread holds a copy of the
// shared_ptr, so the shared state outlives this body even if the wait gives up before they finish.
TEST(InitialWorkspace, StateReadsTheSameValueFromManyThreads) {
    struct Shared {
        InitialWorkspace state{"/work/project"};
        std::mutex mutex;
        std::condition_variable done;
        int running = 8;
        int mismatches = 0;
    };
    auto shared = std::make_shared<Shared>();
    for (int i = 0; i < 8; ++i)
        platform::start_detached_thread([shared] {
            int wrong = 0;
            // The comparison's bool adds 1 for each read that differs.
            for (int k = 0; k < 1000; ++k) wrong += shared->state.get() != "/work/project";
            std::lock_guard lock(shared->mutex);
            shared->mismatches += wrong;
            // The last thread to finish wakes the waiter; only one thread waits, so notify_one is
            // enough.
            if (--shared->running == 0) shared->done.notify_one();
        });
    std::unique_lock lock(shared->mutex);
    // The predicate covers a wake-up that comes early and a notify sent before the wait began; 60
    // seconds bounds the wait.
    ASSERT_TRUE(shared->done.wait_for(lock, std::chrono::seconds(60), [&] { return shared->running == 0; }));
    EXPECT_EQ(shared->mismatches, 0);
}
