/*
 * Finds a container engine by asking docker, then podman, for its version through each tool's
 * "info" subcommand. The first tool that exits with code 0 within the limit names the engine, and
 * its trimmed output becomes the version. Otherwise the default status is returned.
 */
#include "config/engine_probe.hpp"

#include <optional>

#include "platform/process.hpp"
#include "support/utf8.hpp"

namespace vantrel {
namespace {

// The trimmed standard output of a tool that ended with exit code 0.
std::optional<std::string> engine_version(const char* program, const char* format, std::chrono::milliseconds limit) {
    // Ended with the program, with anything it started.
    auto outcome = platform::run_process({.program = program,
                                          .arguments = {"info", "--format", format},
                                          .time_limit = limit,
                                          .at_program_end = platform::AtProgramEnd::end});
    // A tool that cannot be run or does not succeed gives no version, and the next tool is tried.
    if (!outcome || !outcome->succeeded()) return std::nullopt;
    return std::string(trim_unicode_white_space(outcome->output));
}

}  // namespace

DockerStatus probe_container_engine(std::chrono::milliseconds limit) {
    if (auto version = engine_version("docker", "{{.ServerVersion}}", limit)) return {true, "docker", *version};
    if (auto version = engine_version("podman", "{{.Version.Version}}", limit)) return {true, "podman", *version};
    return {};
}

DockerStatus check_docker_status() {
    try {
        return probe_container_engine();
    } catch (...) {
        // Any exception from the probe is answered with the default status, so this command never
        // fails.
        return {};
    }
}

}  // namespace vantrel
