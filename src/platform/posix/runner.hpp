#pragma once
// The POSIX runner's steps: run_process goes through all four, the detached
// starts of the terminal launch through spawn and wait.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/captured_output.hpp"
#include "platform/process.hpp"
#include "support/result.hpp"

namespace vantrel::platform::runner {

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
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

enum class Streams {
    captured,  // standard input empty, output and error into pipes of ours
    shared,    // this program's own three
};

struct SpawnRequest {
    std::string program;  // a name looked up in PATH's absolute folders, or a path
    std::vector<std::string> arguments;
    Streams streams = Streams::captured;
    // In a process group of its own, so that ending it ends what it started.
    bool own_group = false;
    // Whether end_children_at_program_end sees it, and what it does then.
    std::optional<AtProgramEnd> at_program_end;
    std::optional<std::string> working_folder;
};

// A started child. Ended and reaped when dropped before it was reaped.
struct Child {
    pid_t pid = -1;
    bool own_group = false;
    std::optional<AtProgramEnd> at_program_end;
    Fd output;  // read ends of the captured streams
    Fd error_output;
    Fd exit_signal;  // Linux: a pidfd, readable once the child has exited
    bool reaped = false;
    bool status_known = false;     // reaped here, not by someone else
    std::optional<int> exit_code;  // once reaped: none for a signal

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();
};

// spawn: only descriptors 0 to 2 reach the child; no blocked signals and
// SIGPIPE at its default. Errors name the program.
Result<std::unique_ptr<Child>> spawn_child(const SpawnRequest& request);

enum class PumpEnd { exited, timed_out };

// pump: reads both captured streams until the child has exited and its
// pipes have closed, or for kExitGrace after it exited, or until the deadline.
Result<PumpEnd> pump_output(Child& child, CapturedOutput& output, CapturedOutput& error_output,
                            Clock::time_point deadline);

// wait: until the child has exited (and is reaped) or the deadline passes;
// true once it has.
bool wait_for_exit(Child& child, Clock::time_point deadline = Clock::time_point::max());

// end: kills the child (and its group, when it has one) and reaps it.
void end_child(Child& child);

}  // namespace vantrel::platform::runner
