#include "windows_terminal/windows_terminal_launch.hpp"

#include "platform/process.hpp"
#include "platform/windows_quoting.hpp"

namespace vantrel {
namespace {

std::string escape_semicolons(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ';') out += '\\';
        out += c;
    }
    return out;
}

// The argument wt.exe must receive so that its rebuilt child command line
// holds `word` in the standard quoted form. wt.exe wraps an argument that
// holds a space in plain double quotes and leaves every other one as it is,
// a tab included: so a quoted form with a space is handed over without its
// outer quotes, and any other (one with a tab alone too) whole.
std::string windows_terminal_child_argument(std::string_view word) {
    std::string child = platform::quote_windows_argument(word);
    if (child.find(' ') != std::string::npos) child = child.substr(1, child.size() - 2);
    return escape_semicolons(child);
}

// Standard quoting, forced for words with "%" so that a "%" is never the last
// character of the line and always has a character after it to escape.
std::string quote_for_console(std::string_view word) {
    if (word.find('%') == std::string_view::npos) return platform::quote_windows_argument(word);
    return platform::quote_windows_argument_always(word);
}

std::string escape_for_cmd(std::string_view text) {
    std::string out;
    bool after_percent = false;
    for (char c : text) {
        // The character after a "%" is always caret-escaped, so any variable
        // name that cmd.exe could read starts with "^" and names nothing.
        bool special = std::string_view("^&|<>()\"").find(c) != std::string_view::npos;
        if (special || after_percent) out += '^';
        out += c;
        after_percent = c == '%';
    }
    return out;
}

bool holds_line_break(std::string_view word) { return word.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string windows_terminal_title(std::string_view launch_name) { return "Vantrel: " + std::string(launch_name); }

std::string windows_terminal_command_line(std::string_view title, std::string_view script_path,
                                          const std::vector<std::string>& launcher_args) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal + a returned string.
    std::string line = "wt.exe new-tab --title ";
    line += platform::quote_windows_argument(escape_semicolons(title));
    line += " --";
    std::vector<std::string> child_words = {"powershell", "-NoExit", "-File", std::string(script_path)};
    child_words.insert(child_words.end(), launcher_args.begin(), launcher_args.end());
    for (const auto& word : child_words) {
        line += ' ';
        line += platform::quote_windows_argument(windows_terminal_child_argument(word));
    }
    return line;
}

std::string console_command_line(std::string_view script_path, const std::vector<std::string>& launcher_args) {
    std::vector<std::string> words = {"-NoExit", "-File", std::string(script_path)};
    words.insert(words.end(), launcher_args.begin(), launcher_args.end());
    std::string powershell_args;
    for (const auto& word : words) {
        if (!powershell_args.empty()) powershell_args += ' ';
        powershell_args += quote_for_console(word);
    }
    return "cmd.exe /d /v:off /c start powershell.exe " + escape_for_cmd(powershell_args);
}

Status open_in_windows_terminal(std::string_view script_path, std::string_view launch_name,
                                const std::vector<std::string>& launcher_args,
                                platform::WindowsTerminalStarter& starter) {
    // The command line would end at the byte, cutting the word short.
    if (platform::has_nul_byte(script_path) || platform::has_nul_byte(launch_name) ||
        platform::has_nul_byte(launcher_args))
        return fail(std::string(platform::kNulByteText));
    bool line_break = holds_line_break(script_path) || holds_line_break(launch_name);
    for (const auto& word : launcher_args) line_break = line_break || holds_line_break(word);
    if (line_break) return fail("Launch arguments cannot contain a line break");

    if (starter.windows_terminal_installed()) {
        return starter.start_visible(
            windows_terminal_command_line(windows_terminal_title(launch_name), script_path, launcher_args));
    }
    return starter.start_visible(console_command_line(script_path, launcher_args));
}

}  // namespace vantrel
