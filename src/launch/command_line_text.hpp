#pragma once
// The command line as text to copy and paste into the platform's shell:
// bash (or zsh) where the launcher is vantrel.sh, PowerShell where it is
// vantrel.ps1. Pasted, the text gives the shell exactly the words it was
// made of and runs nothing else, whatever they hold.
#include <string>
#include <string_view>
#include <vector>

#include "support/flavor.hpp"

namespace vantrel {

// A word as an argument. A word that the shell takes as it stands is shown
// unchanged, and one whose only specials are spaces or double quotes in the
// plain double-quoted form ("my work", "a\"b" for bash), as long as that
// form gives the shell the same word. Any other word is quoted for the
// shell: single quotes, and where it holds control characters, which a
// terminal would act on when pasted, bash's $'...' or a PowerShell string
// expression built with [char]. An empty word is shown as nothing.
std::string quote_command_word(std::string_view word, Flavor flavor);

// The words joined by single spaces, the first one as the command: quoted
// also when the shell would take it for a keyword, an alias or a variable
// assignment (one without a path separator), and, in PowerShell, run
// through the call operator "&" once quoted.
std::string command_line_text(const std::vector<std::string>& words, Flavor flavor);

}  // namespace vantrel
