#pragma once
// Decoders written from the documented parsing rules of the programs a
// Windows terminal launch passes through, so that tests can check that every
// word comes back exactly, as one argument, with nothing else run.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

// The C runtime's split of a process command line (CommandLineToArgvW
// rules): the program name up to white space or between quotes, then
// arguments with the backslash-and-quote rules.
std::vector<std::string> split_windows_command_line(std::string_view line);

struct Decoded {
    bool ok = false;
    std::string error;              // why the line would not do what was meant
    std::string title;              // Windows Terminal only
    std::string program;            // cmd.exe only: the program that runs the line
    std::vector<std::string> argv;  // what PowerShell receives, program first
};

// <cmd.exe> /d /v:off /c <line>: percent expansion (command-line mode, with
// `env`), then caret escapes and quoted regions; an unescaped & | < > is an
// error, and so is a trailing caret. Then `start ["" ]<powershell.exe> <rest>`,
// where a quoted program without the empty title before it would be taken
// for the title.
Decoded decode_console_command_line(std::string_view line, const std::map<std::string, std::string>& env);

// wt.exe new-tab --title T -- <child>: the argument split, then the ";"
// command split (an unescaped ";" ends the command: an error here) with "\;"
// unescaped, then the child command line rebuilt from the words after "--"
// (a word with a space wrapped in plain double quotes, any other word, one
// with a tab included, left bare) and split again.
Decoded decode_windows_terminal_command_line(std::string_view line);

}  // namespace vantrel::test
