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

ConsolePrograms console_programs(std::string_view system_folder) {
    std::string folder(system_folder);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return {folder + "cmd.exe", folder + "WindowsPowerShell\\v1.0\\powershell.exe"};
}

std::string console_command_line(const ConsolePrograms& programs, std::string_view script_path,
                                 const std::vector<std::string>& launcher_args) {
    // `start` takes a first quoted word for the window's title: a quoted
    // program path gets an empty title before it.
    std::string started = platform::quote_windows_argument(programs.powershell);
    if (started.starts_with('"')) started = "\"\" " + started;
    std::vector<std::string> words = {"-NoExit", "-File", std::string(script_path)};
    words.insert(words.end(), launcher_args.begin(), launcher_args.end());
    for (const auto& word : words) {
        started += ' ';
        started += quote_for_console(word);
    }
    std::string line = platform::quote_windows_argument(programs.cmd);
    line += " /d /v:off /c start ";
    line += escape_for_cmd(started);
    return line;
}

std::size_t windows_text_length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;  // the rest of a character
        units += c >= 0xF0 ? 2 : 1;        // beyond U+FFFF: a surrogate pair
    }
    return units;
}

std::string console_too_long_text(std::size_t length) {
    return "The launch command is too long for cmd.exe: " + std::to_string(length) + " characters, the limit is " +
           std::to_string(kConsoleLineLimit);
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
            "wt.exe", windows_terminal_command_line(windows_terminal_title(launch_name), script_path, launcher_args));
    }
    auto system_folder = starter.system_folder();
    if (!system_folder) return Error{system_folder.error()};
    const ConsolePrograms programs = console_programs(*system_folder);
    std::string line = console_command_line(programs, script_path, launcher_args);
    // cmd.exe cuts a longer line short, and then opens nothing and says
    // nothing.
    if (std::size_t length = windows_text_length(line); length > kConsoleLineLimit)
        return fail(console_too_long_text(length));
    return starter.start_visible(programs.cmd, line);
}

}  // namespace vantrel
