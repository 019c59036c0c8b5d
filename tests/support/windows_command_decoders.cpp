/*
 * Decodes Windows launch lines with the splitting and escaping rules of the C runtime, cmd.exe and
 * Windows Terminal, so tests can see what PowerShell would receive. Each decoder passes the line
 * through its stages in order and stops at the first that rejects it, leaving ok false and the
 * reason in error. split_windows_command_line is the last stage of both decoders. The cmd.exe
 * decoder rejects any reference that would expand, instead of substituting it.
 */
#include "support/windows_command_decoders.hpp"

#include <algorithm>
#include <cctype>

namespace vantrel::test {
namespace {

// Only space and tab separate words.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string upper(std::string s) {
    // The unsigned char cast keeps toupper defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

std::vector<std::string> split_windows_command_line(std::string_view line) {
    std::vector<std::string> argv;
    std::size_t i = 0, n = line.size();
    // Program name: no escapes, quotes only group.
    std::string program;
    bool quoted = false;
    // Quotes toggle grouping and are dropped, while backslashes stay as they are: `"C:\a b\p.exe"
    // x` gives the program `C:\a b\p.exe`.
    while (i < n && (quoted || !is_blank(line[i]))) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program += line[i];
        ++i;
    }
    // The program is always pushed, so the result is never empty; an empty line gives one empty
    // name.
    argv.push_back(program);
    for (;;) {
        while (i < n && is_blank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool in_quotes = false;
        while (i < n && (in_quotes || !is_blank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                std::size_t count = 0;
                while (i < n && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                // Before a quote, backslashes halve. Three backslashes and a quote give one
                // backslash and a literal quote; two give one backslash, and the quote then
                // toggles quoting.
                if (i < n && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    // Backslashes that are not before a quote stay literal, so `a\\b` is
                    // unchanged.
                    arg.append(count, '\\');
                }
            } else if (c == '"') {
                if (in_quotes && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';  // "" inside quotes: a literal quote
                    i += 2;
                } else {
                    in_quotes = !in_quotes;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        // An argument is pushed even when empty, so `""` gives an empty argument.
        argv.push_back(arg);
    }
    return argv;
}

Decoded decode_console_command_line(std::string_view line, const std::map<std::string, std::string>& env) {
    Decoded result;
    // The program word, quoted or bare, and cmd.exe's own options.
    std::size_t program_end = line.starts_with('"') ? line.find('"', 1) + 1 : line.find(' ');
    const std::string_view options = " /d /v:off /c ";
    // Exactly " /d /v:off /c " must follow the program word.
    if (program_end == std::string_view::npos || program_end == 0 ||
        line.substr(program_end).substr(0, options.size()) != options) {
        result.error = "not a cmd.exe /d /v:off /c line";
        return result;
    }
    std::string program(line.substr(0, program_end));
    if (program.starts_with('"')) program = program.substr(1, program.size() - 2);
    // The suffix is compared in upper case, so cmd.exe matches too.
    if (!upper(program).ends_with("CMD.EXE")) {
        result.error = "does not run cmd.exe: " + program;
        return result;
    }
    result.program = program;
    std::string_view rest = line.substr(program_end + options.size());

    // Percent expansion: a reference is %name% or %name:...%; an undefined
    // name is left as it is and scanning goes on after its first "%".
    std::string expanded;
    for (std::size_t i = 0; i < rest.size();) {
        if (rest[i] != '%') {
            expanded += rest[i++];
            continue;
        }
        std::size_t close = rest.find('%', i + 1);
        if (close == std::string_view::npos) {
            expanded.append(rest.substr(i));
            break;
        }
        std::string name(rest.substr(i + 1, close - i - 1));
        // Only the name before ':' is looked up, in upper case, so the keys of env must be upper
        // case to match: %path:~1% checks PATH.
        std::string base = upper(name.substr(0, name.find(':')));
        // %~…% and %digit…% count as batch parameters and are rejected.
        bool batch_parameter = !name.empty() && (name[0] == '~' || std::isdigit(static_cast<unsigned char>(name[0])));
        if (batch_parameter || env.count(base) > 0) {
            result.error = "variable reference %" + name + "% expands";
            return result;
        }
        // Only the first '%' is passed over, so its closing '%' can open the next reference: in
        // "%A%B%" with only B defined, A is left as text and %B% is then rejected.
        expanded += '%';
        ++i;
    }

    // Carets and quoted regions.
    std::string processed;
    bool in_quotes = false;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        char c = expanded[i];
        // Inside quotes, carets and operators are kept literally; the quotes themselves stay in
        // the text.
        if (in_quotes) {
            if (c == '"') in_quotes = false;
            processed += c;
        } else if (c == '^') {
            if (i + 1 == expanded.size()) {
                result.error = "trailing caret continues the line";
                return result;
            }
            // The caret is dropped and the next character is taken literally, even an operator or
            // a quote: `^"` gives `"` without opening a quoted region.
            processed += expanded[++i];
        } else if (c == '"') {
            in_quotes = true;
            processed += c;
        } else if (c == '&' || c == '|' || c == '<' || c == '>') {
            result.error = std::string("unescaped operator ") + c;
            return result;
        } else {
            processed += c;
        }
    }
    // start: a first quoted word is the window's title; then the program
    // and its command line.
    std::string_view started(processed);
    // The match is case-sensitive, and exactly one space must follow start.
    if (!started.starts_with("start ")) {
        result.error = "does not run start: " + processed;
        return result;
    }
    started.remove_prefix(6);
    // Only an empty title followed by a space is removed.
    if (started.starts_with("\"\" ")) {
        started.remove_prefix(3);
    } else if (started.starts_with('"')) {
        result.error = "start takes the quoted program for a title: " + processed;
        return result;
    }
    result.argv = split_windows_command_line(started);
    // The program is compared in upper case by suffix, so powershell.exe matches too.
    if (result.argv.empty() || !upper(result.argv[0]).ends_with("POWERSHELL.EXE")) {
        result.error = "does not start powershell.exe: " + processed;
        return result;
    }
    result.ok = true;
    return result;
}

Decoded decode_windows_terminal_command_line(std::string_view line) {
    Decoded result;
    std::vector<std::string> argv = split_windows_command_line(line);
    for (auto& arg : argv) {
        std::string unescaped;
        for (std::size_t i = 0; i < arg.size(); ++i) {
            // The argument split keeps a backslash before ';', so `\;` reaches this step intact
            // and becomes ';'; a backslash before any other character stays.
            if (arg[i] == '\\' && i + 1 < arg.size() && arg[i + 1] == ';') {
                unescaped += ';';
                ++i;
            } else if (arg[i] == ';') {
                result.error = "unescaped ; ends the command in: " + arg;
                return result;
            } else {
                unescaped += arg[i];
            }
        }
        arg = unescaped;
    }
    // The layout is fixed, with wt.exe compared exactly and case-sensitively; the title is the one
    // word after --title.
    if (argv.size() < 5 || argv[0] != "wt.exe" || argv[1] != "new-tab" || argv[2] != "--title" || argv[4] != "--") {
        result.error = "unexpected Windows Terminal arguments";
        return result;
    }
    result.title = argv[3];
    std::string child;
    for (std::size_t i = 5; i < argv.size(); ++i) {
        if (!child.empty()) child += ' ';
        // Windows Terminal wraps a word only when it holds a space; a tab
        // alone leaves it bare, and the child's split then breaks it.
        bool wrap = argv[i].find(' ') != std::string::npos;
        // Words go in with no escaping of backslashes or quotes, so the final split applies its
        // own rules to their contents.
        child += wrap ? "\"" + argv[i] + "\"" : argv[i];
    }
    // With no words after "--" the child line is empty, and argv is a single empty program name.
    result.argv = split_windows_command_line(child);
    result.ok = true;
    return result;
}

}  // namespace vantrel::test
