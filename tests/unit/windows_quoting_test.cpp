#include "terminal/windows_quoting.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace vantrel;

namespace {

// The C runtime's rule for splitting the words after the program name, as
// Microsoft documents it ("Parsing C++ command-line arguments"): space and
// tab separate words outside quotes; 2n backslashes before a double quote
// give n backslashes and the quote opens or closes a quoted part; 2n+1 give
// n backslashes and a literal quote; other backslashes are literal; inside a
// quoted part, two double quotes give one literal quote.
std::vector<std::string> split_windows_arguments(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) return words;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
}

}  // namespace

TEST(WindowsQuoting, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* word;
        const char* quoted;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", "plain"},
             {"C:\\L\\vantrel.ps1", "C:\\L\\vantrel.ps1"},
             {"--clean", "--clean"},
             {"", "\"\""},
             {"a b", "\"a b\""},
             {"tab\there", "\"tab\there\""},
             {"say \"hi\"", "\"say \\\"hi\\\"\""},
             {"C:\\My Work\\", "\"C:\\My Work\\\\\""},
             {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
             {"back\\slash", "back\\slash"},
             {"trailing\\\\", "trailing\\\\"},
         }) {
        EXPECT_EQ(quote_windows_argument(c.word), c.quoted) << c.word;
    }
    EXPECT_EQ(join_windows_command_line({"powershell", "-File", "C:\\My Work\\v.ps1", "--clean"}),
              "powershell -File \"C:\\My Work\\v.ps1\" --clean");
}

TEST(WindowsQuoting, EveryWordComesBackWhole) {
    std::vector<std::string> hostile = {
        "", " ", "\"", "\\", "\\\"", "a\\", "a\\\\", "\"\"", "a\"b\"c", "x y\\", "\\\\server\\share\\",
        "%PATH%", "a&b|c<d>e^f", "\t\n\v", "caf\xC3\xA9 \xE2\x82\xAC", "-NoProfile", "\\\\\"\\\\\"\\",
    };
    EXPECT_EQ(split_windows_arguments(join_windows_command_line(hostile)), hostile);

    std::mt19937 rng(20240517);
    const std::string alphabet = "ab \t\"\\\\\"\\x";
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> words(1 + rng() % 4);
        for (std::string& word : words) {
            std::size_t length = rng() % 8;
            for (std::size_t k = 0; k < length; ++k) word += alphabet[rng() % alphabet.size()];
        }
        ASSERT_EQ(split_windows_arguments(join_windows_command_line(words)), words);
    }
}
