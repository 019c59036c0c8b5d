#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;
using platform::ProcessRequest;
using platform::run_process;

namespace {

auto elapsed_since(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

// Whether the process with that id has ended, waiting up to `deadline`.
bool process_ended(const std::string& id, std::chrono::milliseconds deadline) {
    return wait_until(
        [&] {
#ifdef _WIN32
            HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(id)));
            if (process == nullptr) return true;
            DWORD waited = WaitForSingleObject(process, 0);
            CloseHandle(process);
            return waited == WAIT_OBJECT_0;
#else
            // Gone, or a zombie waiting for init.
            std::string stat = read_file(std::filesystem::path("/proc") / id / "stat");
            return stat.empty() || stat.find(") Z ") != std::string::npos;
#endif
        },
        deadline);
}

}  // namespace

TEST(Process, CapturesBothStreamsExitCodeAndArgumentsFoundThroughPath) {
    TempDir bin;
    // Prints its arguments one per line, reads standard input (which must be
    // empty at once), and writes to both streams.
    install_stand_in(bin.path(), "tool", "args\ninput\nerr warn\\n\nexit 3");
    ScopedEnv path("PATH", bin.str());
    // Each word arrives whole and unchanged, whatever the command line's
    // quoting rules make of spaces, quotes and backslashes.
    const std::vector<std::string> words = {
        "a b",           "",           "$HOME",  "\"q\"",        "caf\xC3\xA9",
        "C:\\My Work\\", "a\\\"b\\\\", "tab\tx", "%PATH% & b|c", "\\\\server\\share\\"};
    auto outcome = run_process({"tool", words, std::nullopt});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    std::string expected;
    for (const auto& word : words) expected += "[" + word + "]\n";
    EXPECT_EQ(outcome->output, expected + "no input\n");
    EXPECT_EQ(outcome->error_output, "warn\n");
    EXPECT_EQ(outcome->exit_code, 3);
    EXPECT_FALSE(outcome->succeeded());
    EXPECT_FALSE(outcome->timed_out);
}

TEST(Process, TurnsCapturedBytesIntoTextLossilyPerStream) {
    TempDir bin;
    install_stand_in(bin.path(), "bytes", "out a\\xFFb\\xC3\nerr \\xA9x");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"bytes", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output,
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(outcome->error_output, "\xEF\xBF\xBDx");
    EXPECT_TRUE(outcome->succeeded());
}

TEST(Process, AnswersTheSystemTextWhenTheProgramCannotStart) {
    TempDir bin;
    ScopedEnv path("PATH", bin.str());
    struct Case {
        std::string program;
        std::string error;
    };
#ifdef _WIN32
    auto text = [](DWORD code) { return std::system_category().message(static_cast<int>(code)); };
    write_file(bin / "not-a-program.exe", "echo hi\r\n");
    const std::vector<Case> cases = {
        {"no-such-program", text(ERROR_FILE_NOT_FOUND)},
        {(bin / "missing").string(), text(ERROR_FILE_NOT_FOUND)},
        {(bin / "not-a-program.exe").string(), text(ERROR_BAD_EXE_FORMAT)},
    };
#else
    write_file(bin / "not-executable", "#!/bin/sh\necho hi\n");
    std::filesystem::permissions(bin / "not-executable", std::filesystem::perms(0644));
    std::filesystem::create_directory(bin / "folder");
    const std::vector<Case> cases = {
        {"no-such-program", "No such file or directory"},
        {(bin / "missing").string(), "No such file or directory"},
        {(bin / "not-executable").string(), "Permission denied"},
        {(bin / "folder").string(), "Permission denied"},
    };
#endif
    for (const Case& c : cases) {
        auto outcome = run_process({c.program, {}, std::nullopt});
        ASSERT_FALSE(outcome.ok()) << c.program;
        EXPECT_EQ(outcome.error(), c.error) << c.program;
    }
}

TEST(Process, RefusesANulByteBeforeAnythingStarts) {
    TempDir bin;
    // Cut short at the NUL byte, each request below would run this tool.
    install_stand_in(bin.path(), "tool");
    ScopedEnv path("PATH", bin.str());
    const std::string nul(1, '\0');
    for (const ProcessRequest& request :
         {ProcessRequest{"tool" + nul + "x", {}, std::nullopt}, ProcessRequest{"tool", {"a" + nul + "b"}, 60s}}) {
        auto outcome = run_process(request);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), "nul byte found in provided data");
    }
    EXPECT_FALSE(stand_in_record(bin.path(), "tool").has_value());
}

#ifndef _WIN32
// Only POSIX ends a process by a signal.
TEST(Process, ASignalIsNoExitCode) {
    TempDir bin;
    install_stand_in(bin.path(), "dies", "out before\\n\nsignal 9");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"dies", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "before\n");
    EXPECT_EQ(outcome->exit_code, std::nullopt);
    EXPECT_FALSE(outcome->succeeded());
}
#endif

TEST(Process, TimeLimitKillsAndReapsAHungChildAndWhatItStarted) {
    TempDir bin;
    // Hangs after starting a child of its own that holds the output open.
    // Both must be running before the limit ends: that takes seconds on a
    // loaded machine, so this limit is roomy though it must expire.
    install_stand_in(bin.path(), "hangs", "out partial\\n\nspawn sleeper\nsleep 120000");
    install_stand_in(bin.path(), "sleeper", "pid grandchild\nsleep 120000");
    // Closes its output at once and only then hangs.
    install_stand_in(bin.path(), "closes-then-hangs", "close-output\nsleep 120000");
    ScopedEnv path("PATH", bin.str());
    for (const auto& [program, limit] : {std::pair{"hangs", 8000ms}, std::pair{"closes-then-hangs", 300ms}}) {
        auto start = std::chrono::steady_clock::now();
        auto outcome = run_process({program, {}, limit});
        ASSERT_TRUE(outcome.ok()) << program;
        EXPECT_LT(elapsed_since(start), limit + 20s) << program;
        EXPECT_TRUE(outcome->timed_out) << program;
        EXPECT_EQ(outcome->exit_code, std::nullopt) << program;
        EXPECT_FALSE(outcome->succeeded()) << program;
    }
#ifndef _WIN32
    // The child is reaped, not left behind: no zombie of ours remains (a
    // POSIX matter; Windows has no zombies to reap).
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif
    // What it started died with it.
    std::string grandchild = read_file(bin / "grandchild");
    ASSERT_FALSE(grandchild.empty());
    EXPECT_TRUE(process_ended(grandchild, 20s));
}

TEST(Process, WithoutALimitWaitsForASlowChild) {
    TempDir bin;
    install_stand_in(bin.path(), "slow", "sleep 1000\nout done\\n");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"slow", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "done\n");
    EXPECT_TRUE(outcome->succeeded());
    // A limit that is not reached changes nothing.
    outcome = run_process({"slow", {}, 60s});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "done\n");
    EXPECT_FALSE(outcome->timed_out);
}

#ifdef _WIN32
TEST(Process, ChildGetsOnlyItsThreeStandardHandles) {
    // An inheritable handle of the program must not reach the child, or a
    // child started meanwhile by another thread could hold this one's pipes
    // open. The child writes to the handle's value: only an inherited handle
    // of that value leads into this pipe.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
    TempDir bin;
    install_stand_in(bin.path(), "tool",
                     "write-handle " + std::to_string(reinterpret_cast<ULONG_PTR>(write_end)) + " leaked");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"tool", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome->succeeded());
    DWORD available = 0;
    ASSERT_TRUE(PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);
    CloseHandle(read_end);
    CloseHandle(write_end);
}
#else
TEST(Process, ChildGetsOnlyItsThreeStandardStreams) {
    // A descriptor of the program that is not close-on-exec, and a process
    // running meanwhile on another thread: neither leaks into the child,
    // whose pipes could otherwise stay open after it ends.
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);
    TempDir bin;
    install_stand_in(bin.path(), "slow", "sleep 1000");
    ScopedEnv path("PATH", bin.str() + ":/usr/bin:/bin");
    auto slow = std::async(std::launch::async, [] { return run_process({"slow", {}, std::nullopt}); });
    auto listing = run_process({"ls", {"/proc/self/fd"}, std::nullopt});
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(listing->output, "0\n1\n2\n3\n");  // 3: the listing's own handle on the folder
    EXPECT_TRUE(slow.get()->succeeded());
    ::close(stray[0]);
    ::close(stray[1]);
}
#endif

TEST(Process, NeverStartsAProgramFromTheCurrentFolder) {
    // The program runs inside an opened repository that holds a `docker`,
    // and PATH has an empty and a relative element before the real folder,
    // or no folder that holds one.
    TempDir repo, bin, empty;
    install_stand_in(repo.path(), "docker", "out planted\\n");
    install_stand_in(repo / "rel", "docker", "out planted\\n");
    install_stand_in(bin.path(), "docker", "out real\\n");
    ScopedCurrentFolder here(repo.path());
    const std::string sep(1, kPathListSeparator);
    struct Case {
        std::string path_variable;
        const char* output;  // nullptr: not found
    };
    for (const Case& c : std::vector<Case>{
             {sep + bin.str(), "real\n"},
             {"rel" + sep + "." + sep + bin.str(), "real\n"},
             {(bin.path() / "").string() + sep + sep, "real\n"},
             {"", nullptr},
             {empty.str(), nullptr},
             {sep + "rel" + sep + ".", nullptr},
         }) {
        ScopedEnv path("PATH", c.path_variable);
        auto outcome = run_process({"docker", {"info"}, std::nullopt});
        if (c.output == nullptr) {
            ASSERT_FALSE(outcome.ok()) << c.path_variable;
            EXPECT_EQ(outcome.error(), program_not_found_text()) << c.path_variable;
        } else {
            ASSERT_TRUE(outcome.ok()) << c.path_variable << ": " << outcome.error();
            EXPECT_EQ(outcome->output, c.output) << c.path_variable;
        }
    }
    EXPECT_FALSE(stand_in_record(repo.path(), "docker"));
    EXPECT_FALSE(stand_in_record(repo / "rel", "docker"));
}
