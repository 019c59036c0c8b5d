#pragma once
// Quoting of one argument by the standard Windows rule, which programs built
// with the usual C runtime (and CommandLineToArgvW) undo.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::platform {

// Empty, or holding a space, tab or double quote: enclosed in double quotes,
// inner quotes escaped with a backslash, backslashes before a quote (the
// closing one included) doubled. Anything else is returned unchanged.
std::string quote_windows_argument(std::string_view word);

// The same quoting applied to every word, needed or not.
std::string quote_windows_argument_always(std::string_view word);

// The words quoted and joined by single spaces.
std::string join_windows_command_line(const std::vector<std::string>& words);

}  // namespace vantrel::platform
