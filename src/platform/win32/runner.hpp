#pragma once
// The Windows runner's steps: run_process goes through all four, the
// terminal programs that are started with their windows shown through
// locate and spawn.
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/captured_output.hpp"
#include "platform/process.hpp"
#include "support/result.hpp"

namespace vantrel::platform::runner {

using Clock = std::chrono::steady_clock;

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(HANDLE h = nullptr) {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

private:
    HANDLE h_ = nullptr;
};

// The program's file by its absolute path: a name through PATH's absolute
// folders ("<name> was not found on PATH"), a path as it is.
Result<std::wstring> locate_program(const std::string& program);

enum class Streams {
    captured,  // standard input empty, output and error into pipes; no window
    shown,     // nothing inherited, the window shown, no creation flags
};

struct SpawnRequest {
    std::string program;       // as the caller named it, for errors
    std::wstring application;  // from locate_program
    std::wstring command_line;
    Streams streams = Streams::captured;
    // In a job of its own that ends with it (and with this program).
    bool own_job = false;
    // Whether end_children_at_program_end sees it, and what it does then.
    std::optional<AtProgramEnd> at_program_end;
    std::optional<std::wstring> working_folder;
};

// What one read takes from a pipe.
inline constexpr DWORD kReadChunk = 64 * 1024;

// Reads one captured stream with overlapped I/O, so that a single thread
// reads both streams and still keeps a time bound.
struct Reader {
    Handle pipe;
    Handle event;
    OVERLAPPED overlapped{};
    char buffer[kReadChunk];
    bool pending = false;

    // Starts the next read; the event tells when it has completed.
    void start();
    // Takes a completed read and starts the next.
    void complete(CapturedOutput& into);
    // Cancels a read still under way, waits until the system is done with
    // the buffer, and closes the pipe.
    void close();
};

// A started child. Ended when dropped while it runs, unless released.
struct Child {
    std::string program;
    Handle process;
    Handle job;
    std::optional<AtProgramEnd> at_program_end;
    Reader readers[2];  // output, error output

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();
};

// spawn: only the standard handles of a captured child reach it (none for
// a shown one). Errors name the program.
Result<std::unique_ptr<Child>> spawn_child(const SpawnRequest& request);

enum class PumpEnd { exited, timed_out };

// pump: reads both captured streams until the child has exited and its
// pipes have closed, or for kExitGrace after it exited, or until the deadline.
Result<PumpEnd> pump_output(Child& child, CapturedOutput& output, CapturedOutput& error_output,
                            Clock::time_point deadline);

// wait: true once the child has exited, false when the deadline came first.
bool wait_for_exit(Child& child, Clock::time_point deadline = Clock::time_point::max());

// The exit code of a child that has exited.
std::optional<int> exit_code(const Child& child);

// end: ends the child, and its job when it has one, and waits for it.
void end_child(Child& child);

// Lets a child run on without this program knowing more of it.
void release_child(std::unique_ptr<Child> child);

}  // namespace vantrel::platform::runner
