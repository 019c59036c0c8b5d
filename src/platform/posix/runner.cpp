#include "platform/posix/runner.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/posix/find_program.hpp"
#include "platform/posix/posix_io.hpp"

extern char** environ;

namespace vantrel::platform::runner {
namespace {

using namespace std::chrono_literals;

// How often a child's end is looked for where the system cannot signal it.
constexpr auto kExitPollTick = 20ms;

// What one read takes from a pipe.
constexpr std::size_t kReadChunk = 64 * 1024;

// The children that end_children_at_program_end must see. Every reap
// happens under its lock, so a child it signals is never one already
// reaped, whose id the system may have given to another process. Never
// destroyed: a thread may still run a child while the program exits.
struct Registry {
    std::mutex lock;
    std::vector<Child*> children;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// A pipe whose ends are close-on-exec, so that a child started at the same
// time by another thread never holds them open.
int make_pipe(Fd& read_end, Fd& write_end) {
    int fds[2];
#ifdef __APPLE__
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

// Reaps the child when it has exited; true once it is reaped.
bool reap_if_exited(Child& child) {
    std::lock_guard guard(registry().lock);
    if (child.reaped) return true;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(child.pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == child.pid) {
        child.reaped = true;
        child.status_known = true;
        child.exit_code = exit_code_of(status);
    } else if (done < 0) {
        // Reaped by someone else: it has ended, how is unknown.
        child.reaped = true;
        child.exit_code = std::nullopt;
    }
    return child.reaped;
}

int open_exit_signal(pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Milliseconds until `until` for poll, at least 0, at most a minute.
int poll_timeout(Clock::time_point until) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Reads once from a pipe that poll found ready; false once it is closed.
bool read_some(Fd& pipe, CapturedOutput& into) {
    char buffer[kReadChunk];
    ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
        pipe.reset();
        return false;
    }
    into.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
}

// What is already in the pipes, without waiting for more; a child that
// keeps writing is cut off after about twice the kept bound.
void drain_ready(Child& child, CapturedOutput& output, CapturedOutput& error_output) {
    std::uint64_t taken = 0;
    const std::uint64_t cap = 4 * kKeptOutputBytes;
    while (taken < cap && (child.output.valid() || child.error_output.valid())) {
        pollfd fds[2];
        Fd* pipes[2];
        CapturedOutput* sinks[2];
        nfds_t count = 0;
        if (child.output.valid()) {
            pipes[count] = &child.output;
            sinks[count] = &output;
            fds[count++] = {child.output.get(), POLLIN, 0};
        }
        if (child.error_output.valid()) {
            pipes[count] = &child.error_output;
            sinks[count] = &error_output;
            fds[count++] = {child.error_output.get(), POLLIN, 0};
        }
        int ready = ::poll(fds, count, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            std::uint64_t before = sinks[i]->total_bytes();
            read_some(*pipes[i], *sinks[i]);
            taken += sinks[i]->total_bytes() - before;
        }
    }
}

// In a process of its own, after fork: reads both pipes to their end and
// throws the bytes away. Only async-signal-safe calls: the program that
// forked has other threads.
[[noreturn]] void drain_and_exit(int output, int error_output) {
    int fds_in[2] = {output, error_output};
    // Everything else of the program closes here: a held window-system or
    // web-process socket would keep those alive.
    for (int i = 0; i < 2; ++i) {
        if (fds_in[i] < 0) continue;
        if (::dup2(fds_in[i], i) < 0) ::_exit(1);
    }
#if defined(__linux__) && defined(SYS_close_range)
    if (::syscall(SYS_close_range, 2u, ~0u, 0u) != 0)
#endif
        for (int fd = 2; fd < 65536; ++fd) ::close(fd);
    pollfd fds[2] = {{fds_in[0] >= 0 ? 0 : -1, POLLIN, 0}, {fds_in[1] >= 0 ? 1 : -1, POLLIN, 0}};
    char buffer[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || p.revents == 0) continue;
            ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) p.fd = -1;
        }
    }
    ::_exit(0);
}

Error spawn_failure(const std::string& program, const std::string& file, int code) {
    if (code == ENOENT && program.find('/') != std::string::npos && ::access(file.c_str(), F_OK) != 0)
        return fail(program_not_found_text(program));
    return fail(cannot_start_text(program, errno_text(code)));
}

}  // namespace

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

Child::~Child() {
    if (pid > 0 && !reaped) end_child(*this);
    std::lock_guard guard(registry().lock);
    std::erase(registry().children, this);
}

Result<std::unique_ptr<Child>> spawn_child(const SpawnRequest& request) {
    // The child would get the word cut short at the NUL byte: another
    // program, or another file for it to run.
    if (has_nul_byte(request.program) || has_nul_byte(request.arguments) ||
        (request.working_folder && has_nul_byte(*request.working_folder)))
        return fail(std::string(kNulByteText));
    auto file = find_program(request.program);
    if (!file) return Error{file.error()};

    auto child = std::make_unique<Child>();
    child->own_group = request.own_group;
    child->at_program_end = request.at_program_end;
    Fd output_write, error_write;
    SpawnSetup setup;
    if (request.streams == Streams::captured) {
        if (int rc = make_pipe(child->output, output_write))
            return fail(cannot_start_text(request.program, errno_text(rc)));
        if (int rc = make_pipe(child->error_output, error_write))
            return fail(cannot_start_text(request.program, errno_text(rc)));
        ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&setup.actions, output_write.get(), 1);
        ::posix_spawn_file_actions_adddup2(&setup.actions, error_write.get(), 2);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Close-on-exec is not enough: the window's libraries open files
    // without it, and another thread's pipes may be open right now.
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif
    if (request.working_folder) ::posix_spawn_file_actions_addchdir_np(&setup.actions, request.working_folder->c_str());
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
    if (request.own_group) {
        ::posix_spawnattr_setpgroup(&setup.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&setup.attributes, flags);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    {
        // Started and listed in one step: the program's end either finds
        // the child listed or comes before it exists.
        std::lock_guard guard(registry().lock);
        // posix_spawn reports a failed exec (no such file, not executable)
        // as its own result, with the child already gone.
        int rc = ::posix_spawn(&child->pid, file->c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
        if (rc != 0) {
            child->pid = -1;
            return spawn_failure(request.program, *file, rc);
        }
        if (child->at_program_end) registry().children.push_back(child.get());
    }
    child->exit_signal.reset(open_exit_signal(child->pid));
    return child;
}

bool wait_for_exit(Child& child, Clock::time_point deadline) {
    while (!reap_if_exited(child)) {
        if (Clock::now() >= deadline) return false;
        const auto tick = child.exit_signal.valid() ? Clock::time_point::max() : Clock::now() + kExitPollTick;
        int timeout = poll_timeout(std::min(deadline, tick));
        if (child.exit_signal.valid()) {
            pollfd exit_fd{child.exit_signal.get(), POLLIN, 0};
            ::poll(&exit_fd, 1, timeout);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        }
    }
    return true;
}

Result<PumpEnd> pump_output(Child& child, CapturedOutput& output, CapturedOutput& error_output,
                            Clock::time_point deadline) {
    std::optional<Clock::time_point> grace_end;
    for (;;) {
        if (!grace_end && reap_if_exited(child)) grace_end = Clock::now() + kExitGrace;
        const bool open = child.output.valid() || child.error_output.valid();
        if (!open) {
            // The streams have ended; the child may still run.
            return grace_end || wait_for_exit(child, deadline) ? PumpEnd::exited : PumpEnd::timed_out;
        }
        if (grace_end && Clock::now() >= *grace_end) {
            // Exited, and something it left behind holds the pipes: what is
            // there is read, and nothing more is waited for.
            drain_ready(child, output, error_output);
            child.output.reset();
            child.error_output.reset();
            return PumpEnd::exited;
        }
        if (!grace_end && Clock::now() >= deadline) return PumpEnd::timed_out;

        pollfd fds[3];
        Fd* pipes[3] = {nullptr, nullptr, nullptr};
        CapturedOutput* sinks[3] = {nullptr, nullptr, nullptr};
        nfds_t count = 0;
        if (child.output.valid()) {
            pipes[count] = &child.output;
            sinks[count] = &output;
            fds[count++] = {child.output.get(), POLLIN, 0};
        }
        if (child.error_output.valid()) {
            pipes[count] = &child.error_output;
            sinks[count] = &error_output;
            fds[count++] = {child.error_output.get(), POLLIN, 0};
        }
        Clock::time_point until = grace_end ? *grace_end : deadline;
        if (!grace_end) {
            if (child.exit_signal.valid())
                fds[count++] = {child.exit_signal.get(), POLLIN, 0};
            else
                until = std::min(until, Clock::now() + kExitPollTick);
        }
        int ready = ::poll(fds, count, poll_timeout(until));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents != 0 && pipes[i] != nullptr) read_some(*pipes[i], *sinks[i]);
        }
    }
}

void end_child(Child& child) {
    {
        std::lock_guard guard(registry().lock);
        if (child.reaped || child.pid <= 0) return;
        if (child.own_group) ::kill(-child.pid, SIGKILL);
        ::kill(child.pid, SIGKILL);
    }
    wait_for_exit(child);
    child.exit_code = std::nullopt;
}

}  // namespace vantrel::platform::runner

namespace vantrel::platform {

void end_children_at_program_end() {
    runner::Registry& listed = runner::registry();
    std::lock_guard guard(listed.lock);
    for (runner::Child* child : listed.children) {
        if (child->reaped) continue;
        if (child->at_program_end == AtProgramEnd::end) {
            if (child->own_group) ::kill(-child->pid, SIGKILL);
            ::kill(child->pid, SIGKILL);
        } else if (child->output.valid() || child->error_output.valid()) {
            // Forked twice, so that the reader belongs to nobody here and is
            // never left unreaped.
            pid_t between = ::fork();
            if (between == 0) {
                if (::fork() == 0) runner::drain_and_exit(child->output.get(), child->error_output.get());
                ::_exit(0);
            }
            if (between > 0)
                while (::waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
                }
        }
    }
}

}  // namespace vantrel::platform
