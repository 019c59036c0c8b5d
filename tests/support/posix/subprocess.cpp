/*
 * Starts the tool as a child process over pipes. run_process feeds one whole input and collects
 * stdout, stderr and the exit status. InvokeSession keeps one child running and trades a request
 * line for an answer line on each ask. Both fork, wire the pipes onto the child's standard
 * descriptors, apply the cwd and env changes, and exec. The parent ignores SIGPIPE so that a write
 * to a child that has gone fails with an error rather than ending the test process.
 */
#include "support/subprocess.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace vantrel::test {

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    // O_CLOEXEC keeps the raw pipe ends out of the executed program; dup2's copies on 0 to 2 do
    // not carry the flag, so only those survive exec.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // Exit code 126 marks a failed chdir and 127 a failed exec, so the two can be told apart
        // in exit_code.
        if (options.cwd && chdir(options.cwd->c_str()) != 0) _exit(126);
        // These changes happen only in the child after fork, so the test process's environment is
        // left as it was; nullopt unsets a variable.
        for (const auto& [name, value] : options.env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent closes the child's ends, so its reads see end of file once the child closes its
    // output.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    // With no input, stdin is closed at once, so the child sees end of input straight away.
    if (options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        // A large input and a large output at once: a blocking write would
        // wait for the child, which waits for its output to be read.
        fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    }
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        std::vector<pollfd> fds;
        if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
        if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
        if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
        // A failed poll, such as one interrupted by a signal, is retried.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == in_fd) {
                // `written` tracks progress across partial non-blocking writes.
                ssize_t n = write(in_fd, options.input.data() + written, options.input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                // A real write error, or the last byte written, closes stdin, so the child sees
                // end of input.
                if (n < 0 || written == options.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buf[4096];
            // End of file or a read error marks that stream closed, and the loop ends when both
            // are closed.
            ssize_t n = read(p.fd, buf, sizeof buf);
            std::string& sink = p.fd == out_pipe[0] ? result.out : result.err;
            if (n > 0)
                sink.append(buf, static_cast<std::size_t>(n));
            else
                (p.fd == out_pipe[0] ? out_open : err_open) = false;
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number; for example, SIGKILL (9)
    // gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

InvokeSession::InvokeSession(const std::string& tool, const ProcessOptions& options) {
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        if (options.cwd && chdir(options.cwd->c_str()) != 0) _exit(126);
        for (const auto& [name, value] : options.env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // execl runs the tool by the exact path given, with no PATH search; the child keeps the
        // parent's stderr.
        execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    signal(SIGPIPE, SIG_IGN);
}

InvokeSession::~InvokeSession() {
    close(in_);  // the tool ends at the end of its input
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
}

// Writes the whole request line, then returns the first newline-ended line of output. Any bytes
// read past that line stay in pending_ for the next call.
std::string InvokeSession::ask(const std::string& request) {
    std::string line = request + "\n";
    for (std::size_t written = 0; written < line.size();) {
        ssize_t n = write(in_, line.data() + written, line.size() - written);
        // A failed write returns "", which can never equal a JSON answer.
        if (n <= 0) return "";
        written += static_cast<std::size_t>(n);
    }
    for (;;) {
        if (auto end = pending_.find('\n'); end != std::string::npos) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return answer;
        }
        pollfd p{out_, POLLIN, 0};
        // Waits up to 60 seconds for each chunk; a timeout, error or end of output returns "".
        if (poll(&p, 1, 60'000) <= 0) return "";
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return "";
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace vantrel::test
