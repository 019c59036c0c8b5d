/*
 * Exercises the benchmark's support code with real processes. The /proc readers must treat a
 * process that dies mid-read as gone rather than throw, and process_tree must still find the
 * members of a group whose leader has ended. clean_up_on_signals, TempFolder, Child and die must
 * together leave nothing behind on every way out. The tests fork children and use pipes to pass
 * pids and commands, so each step happens in a known order. They poll with wait_until, because a
 * killed process ends some time after the signal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "child.hpp"
#include "cleanup.hpp"
#include "proc_files.hpp"
#include "report.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel::bench;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// A forked process that waits until it is killed.
pid_t waiting_process() {
    pid_t pid = fork();
    if (pid == 0) {
        // pause returns only when a handled signal arrives, so the loop keeps the child alive
        // until a signal kills it.
        for (;;) pause();
    }
    return pid;
}

// Loops because a pipe read may return fewer bytes than asked; returns false on end of file or
// error, e.g. when the writer exited before writing the whole pid.
bool read_exactly(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The benchmark stopped with an exception (std::__ios_failure) when a
// process of the machine ended between the open of its /proc file and the
// read.
TEST(ProcFiles, AProcessThatEndsBetweenOpenAndReadReadsAsGone) {
    pid_t pid = waiting_process();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(process_facts(pid).has_value());
    // The descriptor is opened while the process is alive, so the read below meets a process that
    // ended between open and read.
    int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    kill(pid, SIGKILL);
    // Reaping removes the process's /proc entry; an unreaped zombie would still be readable.
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(read_all(fd).has_value());
    close(fd);

    EXPECT_FALSE(process_facts(pid).has_value());
    EXPECT_TRUE(has_ended(pid));
    EXPECT_FALSE(cpu_time_ns(pid).has_value());
    // A gone process yields a tree holding just its own pid.
    EXPECT_EQ(process_tree(pid), std::vector<pid_t>{pid});
}

// WebKit's processes outlive a program that ends on its own: they stay in
// its process group, which is how they are still found and ended.
TEST(ProcFiles, TheTreeHoldsTheGroupThatItsEndedLeaderLeftBehind) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t leader = fork();
    if (leader == 0) {
        // The leader becomes its own group, so its pid is the group id that the waiting process
        // inherits.
        setpgid(0, 0);
        pid_t left = waiting_process();
        // The leader reports the waiting process's pid and exits at once, leaving that process in
        // the group without its parent.
        _exit(write(report[1], &left, sizeof left) == sizeof left ? 0 : 1);
    }
    close(report[1]);
    pid_t left = 0;
    ASSERT_TRUE(read_exactly(report[0], &left, sizeof left));
    close(report[0]);
    // The leader is still an unreaped child here, so has_ended must count such a process as ended.
    ASSERT_TRUE(wait_until([&] { return has_ended(leader); }));
    ASSERT_FALSE(has_ended(left));

    std::vector<pid_t> tree = process_tree(leader);
    EXPECT_NE(std::find(tree.begin(), tree.end(), left), tree.end());
    // A negative pid signals the whole group, which ends the process left behind; the leader is
    // then reaped.
    kill(-leader, SIGKILL);
    waitpid(leader, nullptr, 0);
    EXPECT_TRUE(wait_until([&] { return has_ended(left); }));
}

// A run stopped by Ctrl-C, by a failure or by its end leaves no temporary
// folder and no program behind.
TEST(Cleanup, EveryWayOutRemovesTheFoldersAndEndsTheProgramsStarted) {
    // A positive signal_number is sent with kill; 0 and -1 go over the command pipe as 'd' and
    // 'e'. status is the exit code the run must end with.
    struct Case {
        const char* way_out;
        int signal_number;  // 0: die(), -1: the normal end
        int status;
    };
    // Signals must end the run with a normal exit of 128 plus their number, so WIFEXITED holds in
    // every case; die() exits with 1 and the normal end with 0.
    for (const Case& c : {Case{"SIGINT", SIGINT, 128 + SIGINT}, Case{"SIGTERM", SIGTERM, 128 + SIGTERM},
                          Case{"SIGHUP", SIGHUP, 128 + SIGHUP}, Case{"die()", 0, 1}, Case{"the end", -1, 0}}) {
        SCOPED_TRACE(c.way_out);
        TempDir tmp;
        int report[2], command[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(command), 0);
        pid_t run = fork();
        if (run == 0) {
            close(report[0]);
            close(command[1]);
            // The temporary folder lands in tmp, so the parent can see it appear and then check
            // that tmp is empty.
            setenv("TMPDIR", tmp.str().c_str(), 1);
            clean_up_on_signals();
            {
                TempFolder folder("bench-test");
                fs::create_directories(folder.path() / "inside");
                Child program(ChildOptions{{"/bin/sleep", "600"}, "", {}, false});
                pid_t pid = program.pid();
                // The child reports the program's pid and then blocks on the command pipe, so the
                // folder and the program exist before the parent acts; 100 and 101 mark a broken
                // pipe.
                if (write(report[1], &pid, sizeof pid) != sizeof pid) _exit(100);
                char how = 0;
                if (read(command[0], &how, 1) != 1) _exit(101);
                // Only 'd' calls die() with the folder and program still in scope. 'e' leaves the
                // scope so their destructors run, and _exit then runs no atexit handlers.
                if (how == 'd') die("ended by the test");
            }
            _exit(0);
        }
        close(report[1]);
        close(command[0]);
        pid_t program = 0;
        ASSERT_TRUE(read_exactly(report[0], &program, sizeof program));
        close(report[0]);
        // Exactly one entry: the folder made by TempFolder.
        ASSERT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
        ASSERT_FALSE(has_ended(program));

        if (c.signal_number > 0) {
            kill(run, c.signal_number);
        } else {
            char how = c.signal_number == 0 ? 'd' : 'e';
            ASSERT_EQ(write(command[1], &how, 1), 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(run, &status, 0), run);
        close(command[1]);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        // The program may end some time after the run does, so this polls.
        EXPECT_TRUE(wait_until([&] { return has_ended(program); }));
    }
}
