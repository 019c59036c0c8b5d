#include "platform/process.hpp"

#include "platform/win32/runner.hpp"
#include "platform/win32/wide_text.hpp"
#include "platform/windows_quoting.hpp"

namespace vantrel::platform {

Result<ProcessOutcome> run_process(const ProcessRequest& request) {
    using runner::Clock;
    // The command line would end at the NUL byte, cutting the word short.
    if (has_nul_byte(request.program) || has_nul_byte(request.arguments) ||
        (request.working_folder && has_nul_byte(*request.working_folder)))
        return fail(std::string(kNulByteText));
    const auto deadline = request.time_limit ? Clock::now() + *request.time_limit : Clock::time_point::max();
    auto application = runner::locate_program(request.program);
    if (!application) return Error{application.error()};

    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    runner::SpawnRequest spawn;
    spawn.program = request.program;
    spawn.application = *application;
    spawn.command_line = widen(join_windows_command_line(words));
    spawn.streams = runner::Streams::captured;
    // A job of its own where it may have to be ended, so that what it
    // started ends with it. A clean run without a limit runs to its end.
    spawn.own_job = request.at_program_end == AtProgramEnd::end || request.time_limit.has_value();
    spawn.at_program_end = request.at_program_end;
    if (request.working_folder) spawn.working_folder = widen(*request.working_folder);
    auto child = runner::spawn_child(spawn);
    if (!child) return Error{child.error()};

    CapturedOutput output, error_output;
    auto pumped = runner::pump_output(**child, output, error_output, deadline);
    if (!pumped) {
        runner::end_child(**child);
        return Error{pumped.error()};
    }
    ProcessOutcome outcome;
    if (*pumped == runner::PumpEnd::timed_out) {
        runner::end_child(**child);
        outcome.timed_out = true;
    } else {
        outcome.exit_code = runner::exit_code(**child);
    }
    outcome.output = output.text();
    outcome.error_output = error_output.text();
    return outcome;
}

}  // namespace vantrel::platform
