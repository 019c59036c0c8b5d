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

// A program name or argument holding a NUL byte is refused with this text
// before anything starts: the child would get the word cut short or with the
// byte dropped. The terminal launches refuse such words with it too.
inline constexpr std::string_view kNulByteText = "nul byte found in provided data";

inline bool holds_nul_byte(std::string_view word) { return word.find('\0') != std::string_view::npos; }

inline bool holds_nul_byte(const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (holds_nul_byte(word)) return true;
    return false;
}

inline bool holds_nul_byte(const ProcessRequest& request) {
    return holds_nul_byte(request.program) || holds_nul_byte(request.arguments);
}

// The outcome, or the operating system's text when the child cannot be
// started (no such program, not executable, no resources).
Result<ProcessOutcome> run_process(const ProcessRequest& request);

}  // namespace vantrel::platform
