#include "platform/process.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/files.hpp"
#include "platform/posix/find_program.hpp"
#include "platform/posix/posix_io.hpp"
#include "support/utf8.hpp"

extern char** environ;

namespace vantrel::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Closes a descriptor once, on every path out.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// A pipe whose ends are close-on-exec, so that a child started at the same
// time by another thread never holds them open.
int make_pipe(Fd& read_end, Fd& write_end) {
    int fds[2];
#ifdef __APPLE__
    // No pipe2 here; POSIX_SPAWN_CLOEXEC_DEFAULT covers the gap for our own
    // children.
    if (::pipe(fds) != 0) return errno;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
#endif
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    return 0;
}

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

std::optional<int> exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

// The exit code; none when a signal ended the child or it cannot be waited
// for (never read as success).
std::optional<int> wait_blocking(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return exit_code_of(status);
        if (errno != EINTR) return std::nullopt;
    }
}

// Kills the child (and, when it leads its own process group, whatever it
// started) and reaps it.
void kill_and_reap(pid_t pid, bool own_group) {
    if (own_group) ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    wait_blocking(pid);
}

}  // namespace

Result<ProcessOutcome> run_process(const ProcessRequest& request) {
    // The child would get the word cut short at the NUL byte: another
    // program, or another file for it to run.
    if (has_nul_byte(request.program) || has_nul_byte(request.arguments)) return fail(std::string(kNulByteText));
    auto program = find_program(request.program);
    if (!program) return Error{program.error()};
    Fd out_read, out_write, err_read, err_write;
    if (int rc = make_pipe(out_read, out_write)) return fail(errno_text(rc));
    if (int rc = make_pipe(err_read, err_write)) return fail(errno_text(rc));

    const bool bounded = request.time_limit.has_value();
    const auto deadline = bounded ? Clock::now() + *request.time_limit : Clock::time_point::max();

    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, out_write.get(), 1);
    ::posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors that other code left inheritable stay with the program.
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif
    // The child starts with no blocked signals and SIGPIPE at its default,
    // whatever the program's threads have set for themselves.
    sigset_t no_signals, default_signals;
    sigemptyset(&no_signals);
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    ::posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &default_signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef __APPLE__
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;  // the counterpart of closefrom above
#endif
    if (bounded) {
        // A group of its own, so that a timed-out child's own children die
        // with it instead of holding the pipes open.
        ::posix_spawnattr_setpgroup(&setup.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&setup.attributes, flags);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn reports a failed exec (no such file, not executable) as its
    // own result, with the child already gone.
    int rc = ::posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    out_write.reset();
    err_write.reset();
    if (rc != 0) return fail(errno_text(rc));

    std::string out_bytes, err_bytes;
    bool out_open = true, err_open = true;
    bool timed_out = false;
    while (out_open || err_open) {
        int wait_ms = -1;
        if (bounded) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timed_out = true;
                break;
            }
            wait_ms = static_cast<int>(std::min<long long>(left, 60'000));
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (out_open) fds[count++] = {out_read.get(), POLLIN, 0};
        if (err_open) fds[count++] = {err_read.get(), POLLIN, 0};
        int ready = ::poll(fds, count, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            kill_and_reap(pid, bounded);
            return fail(errno_text(code));
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            const bool is_out = fds[i].fd == out_read.get();
            char buffer[8192];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                (is_out ? out_bytes : err_bytes).append(buffer, static_cast<std::size_t>(n));
            } else {
                (is_out ? out_open : err_open) = false;
            }
        }
    }
    out_read.reset();
    err_read.reset();

    ProcessOutcome outcome;
    if (!timed_out && !bounded) {
        outcome.exit_code = wait_blocking(pid);
    } else if (!timed_out) {
        // Both streams ended; the child may still be running.
        for (;;) {
            int status = 0;
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                outcome.exit_code = exit_code_of(status);
                break;
            }
            if (done < 0 && errno != EINTR) break;
            if (Clock::now() >= deadline) {
                timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (timed_out) kill_and_reap(pid, bounded);
    outcome.timed_out = timed_out;
    outcome.output = to_utf8_lossy(out_bytes);
    outcome.error_output = to_utf8_lossy(err_bytes);
    return outcome;
}

}  // namespace vantrel::platform
