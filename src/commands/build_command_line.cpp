/*
 * Produces the pasteable launcher command line from the same words a run would use. It refuses
 * them if any word holds a NUL byte, and otherwise joins them as text for the host's shell.
 */
#include "commands/build_command_line.hpp"

#include "launch/command_line_text.hpp"
#include "launch/launcher_args.hpp"
#include "platform/nul_byte.hpp"
#include "support/host.hpp"

namespace vantrel {

Result<std::string> build_command_line(std::string script_path, std::string workspace, std::string launch_name,
                                       LaunchConfig config) {
    auto words = command_line_words(script_path, workspace, launch_name, config);
    if (!words) return Error{words.error()};
    if (platform::has_nul_byte(*words)) return fail(std::string(platform::kNulByteText));
    return command_line_text(*words, host_flavor);
}

}  // namespace vantrel
