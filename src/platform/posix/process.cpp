#include "platform/process.hpp"

#include "platform/posix/runner.hpp"

namespace vantrel::platform {

Result<ProcessOutcome> run_process(const ProcessRequest& request) {
    using runner::Clock;
    const auto deadline = request.time_limit ? Clock::now() + *request.time_limit : Clock::time_point::max();
    // A group of its own where it may have to be ended, so that what it
    // started ends with it instead of holding the pipes open. A clean run
    // without a limit keeps the program's group, as it runs to its end.
    const bool own_group = request.at_program_end == AtProgramEnd::end || request.time_limit.has_value();
    auto child = runner::spawn_child({request.program, request.arguments, runner::Streams::captured, own_group,
                                      request.at_program_end, request.working_folder});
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
        outcome.exit_code = (*child)->exit_code;
    }
    outcome.output = output.text();
    outcome.error_output = error_output.text();
    return outcome;
}

}  // namespace vantrel::platform
