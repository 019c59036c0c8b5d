/*
 * Quotes words so that the standard Windows command-line parse gives them back unchanged, and
 * joins them into one line.
 */
#include "platform/windows_quoting.hpp"

namespace vantrel::platform {

std::string quote_windows_argument(std::string_view word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) return std::string(word);
    return quote_windows_argument_always(word);
}

std::string quote_windows_argument_always(std::string_view word) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes matter only before a quote: a\"b becomes "a\\\"b", the one backslash
            // doubled and a third escaping the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so the closing quote stays a quote.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string join_windows_command_line(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) {
        if (!line.empty()) line += ' ';
        line += quote_windows_argument(word);
    }
    return line;
}

}  // namespace vantrel::platform
