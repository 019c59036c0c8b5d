#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;
using platform::AtProgramEnd;
using platform::ProcessOutcome;
using platform::ProcessRequest;
using platform::run_process;

namespace {

auto elapsed_since(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

bool process_running(const std::string& id) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(id)));
    if (process == nullptr) return false;
    DWORD waited = WaitForSingleObject(process, 0);
    CloseHandle(process);
    return waited != WAIT_OBJECT_0;
#else
    // Gone, or a zombie waiting for its parent.
    std::string stat = read_file(std::filesystem::path("/proc") / id / "stat");
    return !stat.empty() && stat.find(") Z ") == std::string::npos;
#endif
}

// Whether the process with that id has ended, waiting up to `deadline`.
bool process_ended(const std::string& id, std::chrono::milliseconds deadline) {
    return wait_until([&] { return !process_running(id); }, deadline);
}

// The id a stand-in wrote with "pid FILE", once it is there.
std::string recorded_pid(const std::filesystem::path& file) {
    return wait_for_file(file, 60s) ? read_file(file) : std::string();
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
    auto outcome = run_process({"tool", words});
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
    auto outcome = run_process({"bytes"});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output,
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(outcome->error_output, "\xEF\xBF\xBDx");
    EXPECT_TRUE(outcome->succeeded());
}

TEST(Process, ErrorsNameTheProgramThatCannotStart) {
    TempDir bin;
    ScopedEnv path("PATH", bin.str());
    struct Case {
        std::string program;
        std::string error;
    };
#ifdef _WIN32
    auto text = [](DWORD code) { return std::system_category().message(static_cast<int>(code)); };
    write_file(bin / "not-a-program.exe", "echo hi\r\n");
    const std::string missing = u8string(bin / "missing.exe");
    const std::string not_a_program = u8string(bin / "not-a-program.exe");
    const std::vector<Case> cases = {
        {"x-terminal-emulator", "x-terminal-emulator was not found on PATH"},
        {"bash", "bash was not found on PATH"},
        {missing, missing + " was not found"},
        {not_a_program, not_a_program + " could not be started: " + text(ERROR_BAD_EXE_FORMAT)},
    };
#else
    write_file(bin / "not-executable", "#!/bin/sh\necho hi\n");
    std::filesystem::permissions(bin / "not-executable", std::filesystem::perms(0644));
    std::filesystem::create_directory(bin / "folder");
    write_file(bin / "bad-interpreter", "#!/no/such/interpreter\n");
    std::filesystem::permissions(bin / "bad-interpreter", std::filesystem::perms(0755));
    const std::string missing = (bin / "missing").string();
    const std::vector<Case> cases = {
        {"x-terminal-emulator", "x-terminal-emulator was not found on PATH"},
        {"bash", "bash was not found on PATH"},
        {missing, missing + " was not found"},
        // In PATH, but not a program that can run.
        {"not-executable", "not-executable could not be started: Permission denied"},
        {(bin / "folder").string(), (bin / "folder").string() + " could not be started: Permission denied"},
        // The file is there; what it needs to run is not.
        {"bad-interpreter", "bad-interpreter could not be started: No such file or directory"},
    };
#endif
    for (const Case& c : cases) {
        auto outcome = run_process({c.program});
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
         {ProcessRequest{"tool" + nul + "x"}, ProcessRequest{"tool", {"a" + nul + "b"}, 60s},
          ProcessRequest{.program = "tool", .working_folder = bin.str() + nul + "x"}}) {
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
    auto outcome = run_process({"dies"});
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
    auto outcome = run_process({"slow"});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "done\n");
    EXPECT_TRUE(outcome->succeeded());
    // A limit that is not reached changes nothing.
    outcome = run_process({"slow", {}, 60s});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->output, "done\n");
    EXPECT_FALSE(outcome->timed_out);
}

// A launcher whose --clean leaves `sleep 120 &` behind, or a docker that
// does: the child has exited, the background child still holds its pipes.
TEST(Process, IsDoneWhenTheChildExitsNotWhenWhatItLeftBehindClosesThePipes) {
    TempDir bin;
    install_stand_in(bin.path(), "leaves-a-child", "out cleared\\n\nspawn lingering\nerr done\\n\nexit 0");
    install_stand_in(bin.path(), "lingering", "pid lingering-pid\nsleep 120000");
    ScopedEnv path("PATH", bin.str());
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> limit;
        AtProgramEnd at_end;
    };
    for (const Case& c : std::vector<Case>{
             {"a clean run: no limit, finishes", std::nullopt, AtProgramEnd::finish},
             {"a probe: a limit, ended with the program", 60s, AtProgramEnd::end},
         }) {
        std::filesystem::remove(bin / "lingering-pid");
        auto run = std::async(std::launch::async, [&] {
            return run_process({.program = "leaves-a-child", .time_limit = c.limit, .at_program_end = c.at_end});
        });
        // Far sooner than the 120 s the background child lives, or the 60 s
        // limit; roomy for a loaded machine.
        ASSERT_EQ(run.wait_for(45s), std::future_status::ready) << c.name;
        auto outcome = run.get();
        ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error();
        EXPECT_EQ(outcome->exit_code, 0) << c.name;
        EXPECT_FALSE(outcome->timed_out) << c.name;
        EXPECT_EQ(outcome->output, "cleared\n") << c.name;
        EXPECT_EQ(outcome->error_output, "done\n") << c.name;
        // Not the runner's to end: it was started by a child that ended.
        std::string lingering = recorded_pid(bin / "lingering-pid");
        ASSERT_FALSE(lingering.empty()) << c.name;
        EXPECT_TRUE(process_running(lingering)) << c.name;
#ifdef _WIN32
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::stoul(lingering)));
        if (process != nullptr) {
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
#else
        ::kill(std::stoi(lingering), SIGKILL);
#endif
    }
}

TEST(Process, KeepsBothEndsOfAHugeOutputAndSaysHowMuchWasLeftOut) {
    TempDir bin;
    constexpr std::size_t kOut = 10'000'000, kErr = 3'000'000;
    install_stand_in(
        bin.path(), "chatty",
        "fill out " + std::to_string(kOut) + "\nfill err " + std::to_string(kErr) + "\nout \\nlast line\\n");
    ScopedEnv path("PATH", bin.str());
    auto outcome = run_process({"chatty"});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_TRUE(outcome->succeeded());
    const std::string line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+\n";
    const std::size_t kept = platform::kKeptOutputBytes;
    const std::string out_tail = "\nlast line\n";
    for (const auto& [text, total, tail] : {std::tuple{outcome->output, kOut + out_tail.size(), out_tail},
                                            std::tuple{outcome->error_output, kErr, std::string()}}) {
        const std::string marker = platform::left_out_line(total - 2 * kept);
        ASSERT_EQ(text.size(), 2 * kept + marker.size() + 1);
        // The first bytes as they came, the count, the last bytes as they came.
        EXPECT_EQ(text.substr(0, line.size()), line);
        EXPECT_NE(text.find(marker + "\n"), std::string::npos);
        EXPECT_TRUE(text.ends_with(tail.empty() ? line : tail));
    }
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
    auto outcome = run_process({"tool"});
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
    // A descriptor of the program that is not close-on-exec (as the window's
    // libraries open theirs), and a process running meanwhile on another
    // thread: neither leaks into the child, whose pipes could otherwise stay
    // open after it ends.
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);
    TempDir bin;
    install_stand_in(bin.path(), "slow", "sleep 1000");
    install_stand_in(bin.path(), "lists", "fds descriptors");
    ScopedEnv path("PATH", bin.str());
    auto slow = std::async(std::launch::async, [] { return run_process({"slow"}); });
    auto listing = run_process({"lists"});
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(read_file(bin / "descriptors"), "0\n1\n2\n");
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
        auto outcome = run_process({"docker", {"info"}});
        if (c.output == nullptr) {
            ASSERT_FALSE(outcome.ok()) << c.path_variable;
            EXPECT_EQ(outcome.error(), "docker was not found on PATH") << c.path_variable;
        } else {
            ASSERT_TRUE(outcome.ok()) << c.path_variable << ": " << outcome.error();
            EXPECT_EQ(outcome->output, c.output) << c.path_variable;
        }
    }
    EXPECT_FALSE(stand_in_record(repo.path(), "docker"));
    EXPECT_FALSE(stand_in_record(repo / "rel", "docker"));
}

TEST(Process, RunsInTheFolderItIsGivenElseInTheProgramsOwn) {
    TempDir bin, elsewhere;
    install_stand_in(bin.path(), "tool");
    ScopedEnv path("PATH", bin.str());
    for (const auto& folder : {std::optional<std::string>(u8string(elsewhere.path())), std::optional<std::string>()}) {
        ASSERT_TRUE(run_process({.program = "tool", .working_folder = folder}).ok());
        auto record = stand_in_record(bin.path(), "tool");
        ASSERT_TRUE(record);
        EXPECT_TRUE(std::filesystem::equivalent(u8path(record->cwd),
                                                folder ? elsewhere.path() : std::filesystem::current_path()))
            << record->cwd;
    }
}

// What start-up does when the window has closed: the probes end, with what
// they started; a clean run is left to finish.
TEST(ProcessAtProgramEnd, EndsTheProbesWithWhatTheyStartedAndLeavesACleanRunAlone) {
    TempDir bin;
    install_stand_in(bin.path(), "probe", "pid probe-pid\nspawn probe-child\nsleep 120000");
    install_stand_in(bin.path(), "probe-child", "pid probe-child-pid\nsleep 120000");
    install_stand_in(bin.path(), "clean", "pid clean-pid\nwait-file release 60000\nexit 0");
    ScopedEnv path("PATH", bin.str());

    auto probe = std::async(std::launch::async,
                            [] { return run_process({.program = "probe", .at_program_end = AtProgramEnd::end}); });
    auto clean = std::async(std::launch::async,
                            [] { return run_process({.program = "clean", .at_program_end = AtProgramEnd::finish}); });
    const std::string probe_pid = recorded_pid(bin / "probe-pid");
    const std::string probe_child_pid = recorded_pid(bin / "probe-child-pid");
    const std::string clean_pid = recorded_pid(bin / "clean-pid");
    ASSERT_FALSE(probe_pid.empty() || probe_child_pid.empty() || clean_pid.empty());

    platform::end_children_at_program_end();
    ASSERT_EQ(probe.wait_for(30s), std::future_status::ready);
    auto ended = probe.get();
    ASSERT_TRUE(ended.ok());
    EXPECT_FALSE(ended->succeeded());
    EXPECT_TRUE(process_ended(probe_pid, 20s));
    EXPECT_TRUE(process_ended(probe_child_pid, 20s));

    EXPECT_TRUE(process_running(clean_pid));
    write_file(bin / "release", "");
    ASSERT_EQ(clean.wait_for(60s), std::future_status::ready);
    auto finished = clean.get();
    ASSERT_TRUE(finished.ok());
    EXPECT_TRUE(finished->succeeded());
}

#ifndef _WIN32
// The program itself ends: a clean run that goes on writing afterwards must
// not die of a closed pipe half-way (POSIX: SIGPIPE), and finishes.
TEST(ProcessAtProgramEnd, ACleanRunFinishesAfterTheProgramHasEnded) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir bin;
    // After the program's end it writes more than a pipe holds, then notes
    // that it finished.
    install_stand_in(bin.path(), "clean",
                     "pid clean-pid\nwait-file release 60000\nfill out 2000000\nfill err 2000000\nappend finished yes");
    ScopedEnv path("PATH", bin.str());
    EXPECT_EXIT(
        {
            std::thread([] {
                (void)run_process({.program = "clean", .at_program_end = AtProgramEnd::finish});
            }).detach();
            if (!wait_for_file(bin / "clean-pid", 60s)) std::_Exit(2);
            platform::end_children_at_program_end();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    write_file(bin / "release", "");
    EXPECT_TRUE(wait_for_file(bin / "finished", 60s));
    EXPECT_TRUE(process_ended(read_file(bin / "clean-pid"), 20s));
}
#endif
