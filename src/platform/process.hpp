#pragma once
// The one road by which this program starts other programs, one runner per
// platform in four named steps:
//   spawn  the program by its absolute path (a bare name is looked up in
//          PATH's absolute folders only, never the current folder), with
//          no descriptor or handle but the standard three inherited;
//   pump   the captured output, each stream within CapturedOutput's bound;
//   wait   until the child has exited: its pipes may stay open after it,
//          held by what it started, and are read only for a short grace;
//   end    the child and what it started, at a time limit or when this
//          program ends.
// Captured children get an empty standard input, run in the program's
// current folder (unless told otherwise) with its environment, and on
// Windows are started with CREATE_NO_WINDOW. This layer never touches
// SIGCHLD: it waits for its own children by id, so other code may reap
// theirs.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/captured_output.hpp"
#include "platform/nul_byte.hpp"
#include "platform/program_errors.hpp"
#include "support/result.hpp"

namespace vantrel::platform {

// What becomes of a child that still runs when this program ends.
enum class AtProgramEnd {
    // Ended, with what it started (the engine probes, `where`).
    end,
    // Left to finish its work, its output read to nowhere (the cache-clearing
    // run, which stopped half-way would leave caches half-cleared).
    finish,
};

struct ProcessRequest {
    std::string program;                      // a name looked up through PATH, or a path
    std::vector<std::string> arguments = {};  // UTF-8, passed as separate words
    // With a bound, the child and what it started are killed and reaped once
    // it has run this long, reading its output included. Without one, it is
    // waited for.
    std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
    AtProgramEnd at_program_end = AtProgramEnd::end;
    // The child's current folder; the program's own when none.
    std::optional<std::string> working_folder = std::nullopt;
};

struct ProcessOutcome {
    // The exit code when the child ended by itself; none when a signal or
    // the time limit ended it.
    std::optional<int> exit_code;
    bool timed_out = false;
    // Each stream's bytes as text within the bound, ill-formed UTF-8
    // replaced by U+FFFD.
    std::string output;
    std::string error_output;

    bool succeeded() const { return exit_code == 0; }
};

// How long the pipes are still read after the child has exited, for what
// it wrote last; a background child it left holding them is not waited for.
inline constexpr std::chrono::milliseconds kExitGrace{250};

// The outcome, or an error naming the program when it cannot be started
// (not_found_on_path_text, program_not_found_text, cannot_start_text). A
// program name or argument holding a NUL byte is refused (kNulByteText)
// before anything starts: the child would get the word cut short or with
// the byte dropped.
Result<ProcessOutcome> run_process(const ProcessRequest& request);

// For the program's last moments: ends every running child whose request
// says AtProgramEnd::end, with what it started, and hands the output of those
// that finish to a reader of their own, so that they never die writing to a
// closed pipe. Their runs then answer as ended; nothing else changes.
void end_children_at_program_end();

}  // namespace vantrel::platform
