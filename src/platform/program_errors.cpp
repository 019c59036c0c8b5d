/*
 * Builds the error texts for starting a program, each beginning with the program's name or path so
 * the user sees which program failed.
 */
#include "platform/program_errors.hpp"

namespace vantrel::platform {

std::string not_found_on_path_text(std::string_view name) { return std::string(name) + " was not found on PATH"; }

std::string program_not_found_text(std::string_view path) { return std::string(path) + " was not found"; }

std::string cannot_start_text(std::string_view program, std::string_view reason) {
    return std::string(program) + " could not be started: " + std::string(reason);
}

}  // namespace vantrel::platform
