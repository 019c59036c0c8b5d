/*
 * Starts a program with posix_spawn, its standard input and one output stream on pipes, as leader
 * of a new process group registered through spawn_registered() so that clean_up() can end it. The
 * child's environment is this process's, with the options' entries on top. write_line() and
 * read_line() then talk to it by whole lines, read_line() keeping bytes after the last line feed
 * in pending_. stop(), also run by the destructor, ends the group and everything below it and
 * reaps the leader; running() only looks.
 */
#include "child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "cleanup.hpp"
#include "proc_files.hpp"
#include "report.hpp"

extern char** environ;

namespace vantrel::bench {
namespace {

// How long each signal in stop() gets before the next one is sent or the wait gives up.
constexpr auto kStopGrace = std::chrono::seconds(5);

}  // namespace

Child::Child(const ChildOptions& options) {
    // Every end is close-on-exec; the dup2 actions put copies on 0 and on 1 or 2, which lose the
    // flag, so the child keeps just those.
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) die("pipe: " + std::string(strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], options.read_stderr ? 2 : 1);
    posix_spawn_file_actions_addopen(&actions, options.read_stderr ? 1 : 2, "/dev/null", O_WRONLY, 0);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // This program blocks the signals that end it and ignores SIGPIPE; the
    // child gets neither.
    sigset_t none, pipe_signal;
    sigemptyset(&none);
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // Group 0 makes the child lead a new group whose id is its own pid, which kill(-pid_) in
    // stop() relies on. The empty mask undoes the signals this program blocks, and SIGPIPE goes
    // back to its default, since an ignored signal stays ignored across exec.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signal);

    // A map, so an options entry replaces an inherited one of the same name; inherited entries
    // without '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        std::size_t eq = entry.find('=');
        if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : options.env) variables[name] = value;
    std::vector<std::string> env_text;
    for (const auto& [name, value] : variables) env_text.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    int failed = 0;
    // Run under the registry's lock: -1 means posix_spawn failed (failed holds its error) or
    // clean_up() has already run (failed stays 0, hence "ending").
    pid_ = spawn_registered([&] {
        pid_t pid = -1;
        failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        return failed == 0 ? pid : -1;
    });
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    if (pid_ < 0) die("cannot start " + options.argv[0] + ": " + (failed != 0 ? strerror(failed) : "ending"));
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    // In this program a write to a child that has closed its input then fails with EPIPE, which
    // write_line() turns into die(), instead of ending the benchmark.
    signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
    stop();
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
}

void Child::write_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t n = ::write(in_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) die("cannot write to the child: " + std::string(strerror(errno)));
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A line already in pending_ is returned without reading. Otherwise it polls for what is left of
// the deadline, rounded up to whole milliseconds so it never wakes early (0.3 ms left waits 1 ms).
// At end of stream a last piece without a line feed is never returned.
std::optional<std::string> Child::read_line(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (std::size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (out_ < 0) return std::nullopt;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watch{out_, POLLIN, 0};
        int ready = ::poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready == 0 && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (ready <= 0) continue;
        char buffer[65536];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

// WNOWAIT leaves the state to be collected later; si_pid stays 0 while the child runs. A failing
// waitid counts as ended.
bool Child::running() {
    // Not reaped here: while the leader is a zombie its id, and so its
    // process group's, cannot be taken by another process, and stop() can
    // still end the group's members that it left behind.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

// The tree is listed once, before any signal. Each round signals the group and every listed pid,
// then checks every 10 ms for up to kStopGrace. waitpid then blocks until the leader has ended,
// even if the SIGKILL round ran out; pid_ = -1 makes a second call do nothing.
void Child::stop() {
    if (pid_ < 0) return;
    std::vector<pid_t> tree = process_tree(pid_);
    for (int signal_number : {SIGTERM, SIGKILL}) {
        ::kill(-pid_, signal_number);
        for (pid_t pid : tree) ::kill(pid, signal_number);
        auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        bool all_gone = false;
        while (!all_gone && std::chrono::steady_clock::now() < deadline) {
            all_gone = true;
            for (pid_t pid : tree) all_gone = all_gone && has_ended(pid);
            if (!all_gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (all_gone) break;
    }
    ::waitpid(pid_, nullptr, 0);
    // Only after reaping: until then the zombie keeps the group id from being reused.
    forget_process_group(pid_);
    pid_ = -1;
}

}  // namespace vantrel::bench
