#include "cache_clean/cache_clean.hpp"

#include <exception>

#include "platform/process.hpp"

namespace vantrel {

CleanCommand clean_command(std::string_view script_path, bool global) {
    // A relative path that begins with "-" would be read as an option of the
    // interpreter; "./" keeps it the same file.
    std::string script = script_path.starts_with('-') ? "./" + std::string(script_path) : std::string(script_path);
    CleanCommand command;
    if (script_path.ends_with(".ps1")) {
        command.program = "powershell";
        command.arguments = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", std::move(script)};
    } else {
        command.program = "bash";
        command.arguments = {std::move(script)};
    }
    command.arguments.push_back(global ? "--clean-global" : "--clean");
    return command;
}

Result<std::string> clean_launcher_caches(std::string_view script_path, bool global) {
    CleanCommand command = clean_command(script_path, global);
    // No time bound: clearing can take long, and the page's dialog can be
    // closed meanwhile. Nor is it ended with the program: stopped half-way,
    // the launcher would leave its caches half-cleared.
    auto outcome = platform::run_process(
        {.program = command.program, .arguments = command.arguments, .at_program_end = platform::AtProgramEnd::finish});
    if (!outcome) return Error{outcome.error()};
    if (outcome->succeeded()) return outcome->output + outcome->error_output;
    return fail("Clean failed: " + outcome->output + outcome->error_output);
}

Result<std::string> run_clean(std::string script_path, bool global) {
    try {
        return clean_launcher_caches(script_path, global);
    } catch (const std::exception& e) {
        return fail(std::string("the cache-clearing task failed: ") + e.what());
    } catch (...) {
        return fail("the cache-clearing task failed");
    }
}

}  // namespace vantrel
