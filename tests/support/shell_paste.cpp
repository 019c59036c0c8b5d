/*
 * Decides how a pasted command line would be read by a shell, for tests. read_powershell_line
 * moves a Reader cursor through the line and takes one word at a time through word, which hands
 * off to quoted, expression or bare. The first failure is recorded with its byte offset, and
 * reading stops there. Any words read before the failure stay in the result. paste_into_bash
 * instead feeds the text to a real interactive bash through run_process and returns what that
 * process produced.
 */
#include "support/shell_paste.hpp"

#include <cctype>

namespace vantrel::test {
namespace {

constexpr std::string_view kSingleQuotes[] = {"'", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"};
constexpr std::string_view kDoubleQuotes[] = {"\"", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E"};
constexpr std::string_view kDashes[] = {"-", "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\x95"};
// White space besides space and tab: form feed, vertical tab, NBSP, NEL and
// the Unicode separators.
constexpr std::string_view kOtherSpaces[] = {
    "\f",           "\v",           "\xC2\xA0",     "\xC2\x85",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// The length of the first of `set` that stands at `at`, or 0.
template <std::size_t N>
std::size_t one_of_at(std::string_view text, std::size_t at, const std::string_view (&set)[N]) {
    // When `at` equals the text's size, the rest is empty and nothing matches, so the result is 0.
    for (std::string_view s : set)
        if (text.substr(at).starts_with(s)) return s.size();
    return 0;
}

std::size_t space_at(std::string_view text, std::size_t at) {
    // A space or tab is one byte; otherwise the result is the byte length of a listed multibyte
    // space, and the bound check stops a read past the end.
    if (at < text.size() && (text[at] == ' ' || text[at] == '\t')) return 1;
    return one_of_at(text, at, kOtherSpaces);
}

// Requires `at` to be inside the text. It flags C0 bytes and DEL, plus two-byte sequences 0xC2
// 0x80 through 0xC2 0x9F (U+0080 to U+009F). A NEL is therefore refused inside a quoted string,
// while between words space_at treats it as a separator.
bool is_control(std::string_view text, std::size_t at) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) return true;
    return byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

// A cursor over one line. `error` keeps only the first failure, so a later fail cannot hide the
// real cause.
struct Reader {
    std::string_view line;
    std::size_t at = 0;
    std::string error;

    bool end() const { return at >= line.size(); }
    void skip_spaces() {
        while (std::size_t n = space_at(line, at)) at += n;
    }
    // Returns false so that callers can write `return fail(...)` or `ok || fail(...)`. The offset
    // is the cursor at the moment of failure, as in "unterminated string at 7".
    bool fail(std::string why) {
        if (error.empty()) error = std::move(why) + " at " + std::to_string(at);
        return false;
    }
    // A string ends where the word does.
    bool word_ends() { return end() || space_at(line, at) > 0 || fail("text glued to a string"); }

    template <std::size_t N>
    bool quoted(const std::string_view (&quotes)[N], bool expandable, std::string& out) {
        at += one_of_at(line, at, quotes);
        for (;;) {
            if (end()) return fail("unterminated string");
            if (std::size_t q = one_of_at(line, at, quotes)) {
                at += q;
                // A closing quote followed directly by another is a literal quote, and the second
                // one is kept: 'it''s' yields it's.
                std::size_t again = one_of_at(line, at, quotes);
                if (again == 0) return true;
                out.append(line.substr(at, again));
                at += again;
                continue;
            }
            if (is_control(line, at)) return fail("raw control character");
            // Only "..." strings are expandable. In them, $ and ` are refused rather than
            // interpreted.
            if (expandable && (line[at] == '$' || line[at] == '`')) return fail("expansion in a string");
            out += line[at++];
        }
    }

    // Only a lowercase "0x" prefix is accepted, but the digits may be in either case: 0x4a gives
    // 74.
    bool number(unsigned& value) {
        if (line.substr(at, 2) != "0x") return fail("expected 0x");
        at += 2;
        std::size_t digits = 0;
        value = 0;
        for (; !end() && std::isxdigit(static_cast<unsigned char>(line[at])); ++at, ++digits) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[at])));
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        return digits > 0 || fail("expected a number");
    }

    // ('text' + [char]0xHH + ...): joined text, beginning with a string.
    bool expression(std::string& out) {
        // Skips the opening parenthesis, which word has already seen.
        ++at;
        bool first = true;
        for (;;) {
            skip_spaces();
            if (one_of_at(line, at, kSingleQuotes)) {
                if (!quoted(kSingleQuotes, false, out)) return false;
            } else if (!first && line.substr(at, 6) == "[char]") {
                at += 6;
                unsigned code = 0;
                if (!number(code)) return false;
                // Encodes the code point as UTF-8. For example, 0xE9 gives 0xC0|3 = 0xC3, then
                // 0x80|0x29 = 0xA9.
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    return fail("unexpected code point");
                }
            } else {
                return fail(first ? "an expression that does not begin with text" : "unexpected term");
            }
            first = false;
            skip_spaces();
            if (!end() && line[at] == ')') {
                ++at;
                // After the closing parenthesis, the word must end too, so "('a')b" fails.
                return word_ends();
            }
            if (end() || line[at] != '+') return fail("expected + or )");
            ++at;
        }
    }

    // Reads up to the next space, refusing anything the prompt would give another meaning.
    bool bare(std::string& out) {
        std::size_t start = at;
        while (!end() && space_at(line, at) == 0) {
            if (is_control(line, at)) return fail("raw control character");
            if (one_of_at(line, at, kSingleQuotes) || one_of_at(line, at, kDoubleQuotes))
                return fail("quote in a bare word");
            if (std::string_view("`$@,;(){}|&<>#[]").find(line[at]) != std::string_view::npos)
                return fail(std::string("special character ") + line[at] + " in a bare word");
            ++at;
        }
        out = std::string(line.substr(start, at - start));
        // A word that starts with any listed dash counts as a parameter. "-name:value" is refused,
        // and so is a parameter whose first character is a typographic dash.
        bool dash = one_of_at(out, 0, kDashes) > 0;
        if (dash && out.find(':') != std::string::npos) return fail("a parameter with a value");
        if (dash && out[0] != '-') return fail("a typographic dash read as a parameter");
        if (out == "--%") return fail("the stop-parsing token");
        return true;
    }

    // Precondition: not at the end. The first character alone chooses the form.
    bool word(std::string& out) {
        if (one_of_at(line, at, kSingleQuotes)) return quoted(kSingleQuotes, false, out) && word_ends();
        if (one_of_at(line, at, kDoubleQuotes)) return quoted(kDoubleQuotes, true, out) && word_ends();
        if (line[at] == '(') return expression(out);
        return bare(out);
    }
};

}  // namespace

PastedLine read_powershell_line(std::string_view line) {
    PastedLine result;
    Reader r{line, 0, ""};
    r.skip_spaces();
    // The call operator counts only when a space follows it. "&'x'" falls to bare and fails on the
    // special character &.
    bool called = r.line.substr(r.at, 2) == "& ";
    if (called) r.at += 2;
    r.skip_spaces();
    if (r.end()) {
        result.error = "no command";
        return result;
    }
    // Without "&", anything but a bare word first on the line is a value.
    if (!called &&
        (one_of_at(line, r.at, kSingleQuotes) || one_of_at(line, r.at, kDoubleQuotes) || line[r.at] == '(')) {
        result.error = "a value where the command should be";
        return result;
    }
    // Stops at the first word that fails, so `words` holds only the words read before the failure.
    while (!r.end()) {
        std::string w;
        if (!r.word(w)) break;
        result.words.push_back(std::move(w));
        r.skip_spaces();
    }
    result.ok = r.error.empty();
    result.error = r.error;
    return result;
}

#ifndef _WIN32
ProcessResult paste_into_bash(const std::string& text, const std::filesystem::path& cwd) {
    ProcessOptions options;
    options.cwd = cwd.string();
    // Keeps the session's history out of any user history file.
    options.env["HISTFILE"] = "/dev/null";
    // History expansion is on in a terminal's bash; here it must be asked for.
    options.input = "set -o history -H\n" + text + "\n";
    // Without rc and profile files, only the settings given on the input apply. -i makes bash read
    // the input as an interactive session.
    return run_process({"bash", "--norc", "--noprofile", "-i"}, options);
}
#endif

}  // namespace vantrel::test
