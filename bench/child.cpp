#include "child.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "report.hpp"

extern char** environ;

namespace vantrel::bench {
namespace {

constexpr auto kStopGrace = std::chrono::seconds(5);

// The parent id and state of a process, from /proc/PID/stat; state 0 when
// it is gone. The name in parentheses may hold spaces, so the fields are
// read after its last ")".
std::pair<pid_t, char> parent_and_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 >= text.size()) return {0, 0};
    char state = text[close + 2];
    return {static_cast<pid_t>(std::atoi(text.c_str() + close + 4)), state};
}

bool gone(pid_t pid) {
    char state = parent_and_state(pid).second;
    return state == 0 || state == 'Z' || state == 'X';
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid > 0) parents.emplace_back(pid, parent_and_state(pid).first);
        }
        closedir(proc);
    }
    std::vector<pid_t> tree = {root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (auto [pid, parent] : parents)
            if (parent == tree[i]) tree.push_back(pid);
    return tree;
}

Child::Child(const ChildOptions& options) {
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
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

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

    int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    if (failed != 0) die("cannot start " + options.argv[0] + ": " + strerror(failed));
    in_ = in_pipe[1];
    out_ = out_pipe[0];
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

bool Child::running() {
    if (reaped_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

void Child::stop() {
    if (pid_ < 0) return;
    std::vector<pid_t> tree = process_tree(pid_);
    for (int signal_number : {SIGTERM, SIGKILL}) {
        for (pid_t pid : tree) ::kill(pid, signal_number);
        auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        bool all_gone = false;
        while (!all_gone && std::chrono::steady_clock::now() < deadline) {
            running();  // reaps our own child
            all_gone = true;
            for (pid_t pid : tree) all_gone = all_gone && gone(pid);
            if (!all_gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (all_gone) break;
    }
    if (!reaped_) ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
    pid_ = -1;
}

}  // namespace vantrel::bench
