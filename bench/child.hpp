#pragma once
// A program the benchmark starts and talks to: its standard input and one of
// its output streams through pipes, in a process group of its own that
// clean_up() ends on every way out. Linux only, like the benchmark.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::bench {

struct ChildOptions {
    std::vector<std::string> argv;           // argv[0] is a path
    std::string cwd;                         // empty: this program's
    std::map<std::string, std::string> env;  // set in the child, over this program's environment
    bool read_stderr = false;                // read standard error instead of standard output (which is dropped)
};

class Child {
public:
    explicit Child(const ChildOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The stream it writes to, for poll(); -1 once it has ended.
    int output_fd() const { return out_; }
    void write_line(std::string_view line);
    // The next line it prints, without its line feed; nullopt when none
    // came by the deadline or the stream ended.
    std::optional<std::string> read_line(std::chrono::steady_clock::time_point deadline);
    // Whether it has not ended yet; it is reaped only by stop().
    bool running();
    // Ends its process group and every process below it (SIGTERM, then
    // SIGKILL after a few seconds) and reaps it.
    void stop();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

}  // namespace vantrel::bench
