#pragma once
// What a shell makes of a command line that the user pastes into it: a real
// interactive bash (with history expansion on, as in a terminal) where
// there is one, and a reader of PowerShell's documented argument-mode rules,
// since PowerShell is not on the machines that run the tests.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/subprocess.hpp"

namespace vantrel::test {

struct PastedLine {
    bool ok = false;
    std::string error;               // why PowerShell would not read it as meant
    std::vector<std::string> words;  // the command, then its arguments
};

// One line as PowerShell reads it at its prompt, for the forms a command
// line may take: bare words, verbatim '...' strings (a doubled quote is one
// quote; the typographic quotes ‘ ’ ‚ ‛ count as quotes), "..." strings
// without $ or `, and ('text' + [char]0xHH ...) expressions, the command
// itself after "&" when it is not a bare word. Anything the rules give
// another meaning (a special character in a bare word, a raw control
// character, text glued to a string) is an error.
PastedLine read_powershell_line(std::string_view line);

#ifndef _WIN32
// Types `text` into an interactive bash started in `cwd`, history
// expansion on, and waits for it to end.
ProcessResult paste_into_bash(const std::string& text, const std::filesystem::path& cwd);
#endif

}  // namespace vantrel::test
