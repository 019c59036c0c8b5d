#pragma once
// Running a child process to its end and capturing what it prints.
//
// The child is found through PATH (absolute folders only, never the current
// folder), gets an empty standard input, runs in the
// program's current folder with the program's environment, and on Windows is
// started with CREATE_NO_WINDOW. This layer never touches SIGCHLD: it waits
// for its own child by id, so other code may reap theirs.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nul_byte.hpp"
#include "support/result.hpp"

namespace vantrel::platform {

struct ProcessRequest {
    std::string program;                 // a name looked up through PATH, or a path
    std::vector<std::string> arguments;  // UTF-8, passed as separate words
    // With a bound, the child is killed and reaped once it has run this
    // long, reading its output included. Without one, it is waited for.
    std::optional<std::chrono::milliseconds> time_limit;
};

struct ProcessOutcome {
    // The exit code when the child ended by itself; none when a signal or
    // the time limit ended it.
    std::optional<int> exit_code;
    bool timed_out = false;
    // Each stream's bytes as text, ill-formed UTF-8 replaced by U+FFFD.
    std::string output;
    std::string error_output;

    bool succeeded() const { return exit_code == 0; }
};

// The outcome, or the operating system's text when the child cannot be
// started (no such program, not executable, no resources). A program name or
// argument holding a NUL byte is refused (kNulByteText) before anything
// starts: the child would get the word cut short or with the byte dropped.
Result<ProcessOutcome> run_process(const ProcessRequest& request);

}  // namespace vantrel::platform
