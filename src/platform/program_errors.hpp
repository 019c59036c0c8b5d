#pragma once
// The errors of starting a program, each naming the program: "No such file
// or directory" alone does not tell the user what to install.
#include <string>
#include <string_view>

namespace vantrel::platform {

// "<name> was not found on PATH": a name looked up in PATH's folders.
std::string not_found_on_path_text(std::string_view name);

// "<path> was not found": a program given by its path.
std::string program_not_found_text(std::string_view path);

// "<program> could not be started: <system text>".
std::string cannot_start_text(std::string_view program, std::string_view reason);

}  // namespace vantrel::platform
