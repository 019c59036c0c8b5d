#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;
using platform::ProcessRequest;
using platform::run_process;

namespace {

auto elapsed_since(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

}  // namespace

TEST(Process, CapturesBothStreamsExitCodeAndArgumentsFoundThroughPath) {
    TempDir bin;
    // Prints its arguments one per line, reads standard input (which must be
    // empty at once), and writes to both streams.
    write_script(bin / "tool",
                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                 "if read line; then echo \"input: $line\"; else echo 'no input'; fi\n"
                 "printf 'warn\\n' >&2\n"
                 "exit 3\n");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"tool", {"a b", "", "$HOME", "\"q\"", "caf\xC3\xA9"}, std::nullopt});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->output, "[a b]\n[]\n[$HOME]\n[\"q\"]\n[caf\xC3\xA9]\nno input\n");
    EXPECT_EQ(outcome->error_output, "warn\n");
    EXPECT_EQ(outcome->exit_code, 3);
    EXPECT_FALSE(outcome->succeeded());
    EXPECT_FALSE(outcome->timed_out);
}

TEST(Process, TurnsCapturedBytesIntoTextLossilyPerStream) {
    TempDir bin;
    write_script(bin / "bytes", "printf 'a\\377b\\303'; printf '\\251x' >&2\n");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"bytes", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(outcome->error_output, "\xEF\xBF\xBDx");
    EXPECT_TRUE(outcome->succeeded());
}

TEST(Process, AnswersTheSystemTextWhenTheProgramCannotStart) {
    TempDir bin;
    write_file(bin / "not-executable", "#!/bin/sh\necho hi\n");
    std::filesystem::permissions(bin / "not-executable", std::filesystem::perms(0644));
    std::filesystem::create_directory(bin / "folder");
    ScopedEnv path("PATH", bin.str());
    struct Case {
        std::string program;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"no-such-program", "No such file or directory"},
             {(bin / "missing").string(), "No such file or directory"},
             {(bin / "not-executable").string(), "Permission denied"},
             {(bin / "folder").string(), "Permission denied"},
         }) {
        auto outcome = run_process({c.program, {}, std::nullopt});
        ASSERT_FALSE(outcome.ok()) << c.program;
        EXPECT_EQ(outcome.error(), c.error) << c.program;
    }
}

TEST(Process, RefusesANulByteBeforeAnythingStarts) {
    TempDir bin;
    // Cut short at the NUL byte, each request below would run this tool.
    write_script(bin / "tool", "touch \"$0.ran\"\n");
    ScopedEnv path("PATH", bin.str());
    const std::string nul(1, '\0');
    for (const ProcessRequest& request : {ProcessRequest{"tool" + nul + "x", {}, std::nullopt},
                                          ProcessRequest{"tool", {"a" + nul + "b"}, 1s}}) {
        auto outcome = run_process(request);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), "nul byte found in provided data");
    }
    EXPECT_FALSE(std::filesystem::exists(bin / "tool.ran"));
}

TEST(Process, ASignalIsNoExitCode) {
    TempDir bin;
    write_script(bin / "dies", "echo before\nkill -KILL $$\n");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"dies", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "before\n");
    EXPECT_EQ(outcome->exit_code, std::nullopt);
    EXPECT_FALSE(outcome->succeeded());
}

TEST(Process, TimeLimitKillsAndReapsAHungChildAndWhatItStarted) {
    TempDir bin, marks;
    // Hangs while a child of its own holds the output open.
    const auto pid_file = marks / "grandchild";
    write_script(bin / "hangs", "echo partial\nsh -c 'echo $$ > " + pid_file.string() + "; exec sleep 30' &\nsleep 30\n");
    // Closes its output at once and only then hangs.
    write_script(bin / "closes-then-hangs", "exec >&- 2>&-\nsleep 30\n");
    ScopedEnv path("PATH", bin.str());
    for (const char* program : {"hangs", "closes-then-hangs"}) {
        auto start = std::chrono::steady_clock::now();
        auto outcome = run_process({program, {}, 300ms});
        ASSERT_TRUE(outcome.ok()) << program;
        EXPECT_LT(elapsed_since(start), 10s) << program;
        EXPECT_TRUE(outcome->timed_out) << program;
        EXPECT_EQ(outcome->exit_code, std::nullopt) << program;
        EXPECT_FALSE(outcome->succeeded()) << program;
    }
    // The child is reaped, not left behind: no zombie of ours remains.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // What it started died with it (gone, or a zombie waiting for init).
    std::string grandchild = read_file(pid_file);
    ASSERT_FALSE(grandchild.empty());
    auto stat_file = std::filesystem::path("/proc") / grandchild.substr(0, grandchild.find('\n')) / "stat";
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        std::string stat = read_file(stat_file);
        gone = stat.empty() || stat.find(") Z ") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone);
}

TEST(Process, WithoutALimitWaitsForASlowChild) {
    TempDir bin;
    write_script(bin / "slow", "sleep 1\necho done\n");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"slow", {}, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "done\n");
    EXPECT_TRUE(outcome->succeeded());
    // A limit that is not reached changes nothing.
    outcome = run_process({"slow", {}, 20s});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "done\n");
    EXPECT_FALSE(outcome->timed_out);
}

TEST(Process, ChildGetsOnlyItsThreeStandardStreams) {
    // A descriptor of the program that is not close-on-exec, and a process
    // running meanwhile on another thread: neither leaks into the child,
    // whose pipes could otherwise stay open after it ends.
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);
    TempDir bin;
    write_script(bin / "slow", "sleep 1\n");
    ScopedEnv path("PATH", bin.str() + ":/usr/bin:/bin");
    auto slow = std::async(std::launch::async, [] { return run_process({"slow", {}, std::nullopt}); });
    auto listing = run_process({"ls", {"/proc/self/fd"}, std::nullopt});
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(listing->output, "0\n1\n2\n3\n");  // 3: the listing's own handle on the folder
    EXPECT_TRUE(slow.get()->succeeded());
    ::close(stray[0]);
    ::close(stray[1]);
}

TEST(Process, NeverStartsAProgramFromTheCurrentFolder) {
    // The program runs inside an opened repository that holds a `docker`,
    // and PATH has an empty and a relative element before the real folder.
    TempDir repo, bin;
    write_script(repo / "docker", "touch \"$0.ran\"\necho planted\n");
    write_script(repo / "rel" / "docker", "touch \"$0.ran\"\necho planted\n");
    write_script(bin / "docker", "echo real\n");
    ScopedCurrentFolder here(repo.path());
    struct Case {
        std::string path_variable;
        const char* output;  // nullptr: not found
    };
    for (const Case& c : std::vector<Case>{
             {":" + bin.str(), "real\n"},
             {"rel:.:" + bin.str(), "real\n"},
             {bin.str() + "/::", "real\n"},
             {"", nullptr},
             {":rel:.", nullptr},
         }) {
        ScopedEnv path("PATH", c.path_variable);
        auto outcome = run_process({"docker", {"info"}, std::nullopt});
        if (c.output == nullptr) {
            ASSERT_FALSE(outcome.ok()) << c.path_variable;
            EXPECT_EQ(outcome.error(), "No such file or directory") << c.path_variable;
        } else {
            ASSERT_TRUE(outcome.ok()) << c.path_variable << ": " << outcome.error();
            EXPECT_EQ(outcome->output, c.output) << c.path_variable;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(repo / "docker.ran"));
    EXPECT_FALSE(std::filesystem::exists(repo / "rel" / "docker.ran"));
}
