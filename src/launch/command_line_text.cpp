#include "launch/command_line_text.hpp"

#include <algorithm>
#include <cstdio>

namespace vantrel {
namespace {

constexpr auto npos = std::string_view::npos;

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The length of the control character at `at`, 0 when there is none: C0,
// DEL and C1 (U+0080 to U+009F, two bytes in UTF-8). A terminal or console
// acts on them when they are pasted (Ctrl+C ends the line being typed, a
// line feed runs it), so they never stand in the text as they are.
std::size_t control_at(std::string_view word, std::size_t at) {
    auto byte = static_cast<unsigned char>(word[at]);
    if (byte < 0x20 || byte == 0x7F) return 1;
    if (byte == 0xC2 && at + 1 < word.size()) {
        auto next = static_cast<unsigned char>(word[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

bool has_control(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        if (control_at(word, i) > 0) return true;
    return false;
}

// The plain double-quoted form: inner double quotes escaped by a backslash.
std::string double_quoted(std::string_view word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string hex_byte(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// bash and zsh: what an unquoted word may hold. Bytes of other scripts are
// ordinary word characters; a leading "=" is zsh's command lookup.
bool posix_plain(std::string_view word) {
    if (word.empty() || word.front() == '=' || has_control(word)) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return is_ascii_alnum(c) || std::string_view("_-./,:@%+=").find(c) != npos ||
               static_cast<unsigned char>(c) >= 0x80;
    });
}

// Inside double quotes bash still expands $ and `, takes ! for history in
// an interactive shell, and a backslash escapes \ " $ ` and the closing
// quote.
bool posix_double_quotes_exact(std::string_view word) {
    if (has_control(word) || word.find_first_of("$`!") != npos) return false;
    for (std::size_t i = word.find('\\'); i != npos; i = word.find('\\', i + 1))
        if (i + 1 == word.size() || word[i + 1] == '\\' || word[i + 1] == '"') return false;
    return true;
}

std::string posix_single_quoted(std::string_view word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// $'...': control characters, and the quote and "!" that older bash's
// history expansion misreads inside it, as escapes of their bytes.
std::string posix_ansi_c_quoted(std::string_view word) {
    std::string out = "$'";
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::size_t control = control_at(word, i);
        char c = word[i];
        if (control > 0) {
            for (std::size_t k = 0; k < control; ++k) out += hex_byte(static_cast<unsigned char>(word[i + k]));
            i += control - 1;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\'' || c == '!') {
            out += hex_byte(static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string quote_posix(std::string_view word) {
    bool plain_would_quote = word.find_first_of(" \"") != npos;
    if (!plain_would_quote && posix_plain(word)) return std::string(word);
    if (plain_would_quote && posix_double_quotes_exact(word)) return double_quoted(word);
    return has_control(word) ? posix_ansi_c_quoted(word) : posix_single_quoted(word);
}

// PowerShell takes the typographic quotes for quotes: ‘ ’ ‚ ‛ as single,
// “ ” „ as double. The length of the one at `at` (three bytes), or 0.
std::size_t typographic_quote_at(std::string_view word, std::size_t at, bool single) {
    if (word.substr(at, 2) != "\xE2\x80" || at + 2 >= word.size()) return 0;
    auto last = static_cast<unsigned char>(word[at + 2]);
    bool found = single ? (last >= 0x98 && last <= 0x9B) : (last >= 0x9C && last <= 0x9E);
    return found ? 3 : 0;
}

// PowerShell in argument mode: what an unquoted word may hold. Other
// scripts are left out altogether, since PowerShell reads some of their
// characters as quotes, dashes or white space. A word that begins with a
// dash is a parameter, and a colon in it would give that parameter a value.
bool powershell_plain(std::string_view word) {
    if (word.empty()) return false;
    if (word.front() == '-' && word.find(':') != npos) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return is_ascii_alnum(c) || std::string_view("_-./\\:+=").find(c) != npos; });
}

// Inside double quotes PowerShell expands $, escapes with `, and ends the
// string at any of its double quotes.
bool powershell_double_quotes_exact(std::string_view word) {
    if (has_control(word) || word.find_first_of("$`\"") != npos) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (typographic_quote_at(word, i, false) > 0) return false;
    return true;
}

// A verbatim string: every single quote, typographic ones included, doubled.
std::string powershell_single_quoted(std::string_view word) {
    std::string out = "'";
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::size_t quote = word[i] == '\'' ? 1 : typographic_quote_at(word, i, true);
        if (quote > 0) {
            out.append(word.substr(i, quote)).append(word.substr(i, quote));
            i += quote - 1;
        } else {
            out += word[i];
        }
    }
    return out + "'";
}

// ('text' + [char]0x0A + 'more'): an expression whose value is one argument.
// It begins with a string, so that every + joins text.
std::string powershell_expression(std::string_view word) {
    std::string out = "(";
    std::string run;
    bool first = true;
    auto flush = [&](bool always) {
        if (run.empty() && !always) return;
        out += (first ? "" : " + ") + powershell_single_quoted(run);
        run.clear();
        first = false;
    };
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::size_t control = control_at(word, i);
        if (control == 0) {
            run += word[i];
            continue;
        }
        flush(first);
        // The code point: one byte, or the second byte of a C1 character.
        auto code = static_cast<unsigned char>(word[i + control - 1]);
        char text[16];
        std::snprintf(text, sizeof text, " + [char]0x%02X", code);
        out += text;
        i += control - 1;
    }
    flush(false);
    return out + ")";
}

std::string quote_powershell(std::string_view word) {
    bool plain_would_quote = word.find_first_of(" \"") != npos;
    if (!plain_would_quote && powershell_plain(word)) return std::string(word);
    if (plain_would_quote && powershell_double_quotes_exact(word)) return double_quoted(word);
    return has_control(word) ? powershell_expression(word) : powershell_single_quoted(word);
}

// The command itself: a bare word without a path separator may be a
// keyword, an alias or (in bash) an assignment, so it is quoted too.
std::string quote_command_name(std::string_view word, Flavor flavor) {
    std::string shown = quote_command_word(word, flavor);
    bool bare = !word.empty() && shown == word;
    if (flavor == Flavor::posix) {
        if (bare && (word.find('/') == npos || word.find('=') != npos)) return posix_single_quoted(word);
        return word.empty() ? "''" : shown;
    }
    if (bare && word.find_first_of("/\\") != npos) return shown;
    if (bare || word.empty()) shown = powershell_single_quoted(word);
    // A quoted string or an expression first on the line is a value, not a
    // command: the call operator runs it.
    return "& " + shown;
}

}  // namespace

std::string quote_command_word(std::string_view word, Flavor flavor) {
    // An empty word shows as nothing, as it always has.
    if (word.empty()) return "";
    return flavor == Flavor::posix ? quote_posix(word) : quote_powershell(word);
}

std::string command_line_text(const std::vector<std::string>& words, Flavor flavor) {
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) line += ' ';
        line += i == 0 ? quote_command_name(words[i], flavor) : quote_command_word(words[i], flavor);
    }
    return line;
}

}  // namespace vantrel
