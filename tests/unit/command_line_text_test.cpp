/*
 * Checks that quote_command_word and command_line_text render a list of words as a line that
 * PowerShell or bash reads back word for word. Fixed tables pin the exact form chosen for each
 * word and for the command in first place. kHostileWords and WordGenerator then supply lines full
 * of characters each shell reads for itself. Those lines are parsed back with read_powershell_line
 * and, off Windows, typed into a real bash that runs a recorder script. Both round trips also
 * require the rendered line to hold no raw control character. The bash test finally checks that no
 * word's embedded command created a file.
 */
#include "launch/command_line_text.hpp"

#include <gtest/gtest.h>

#include <random>

#include "support/shell_paste.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

namespace {

// Words a launch file, a workspace path or a hand-made launch name may hold,
// each with something one of the two shells reads for itself.
const Words kHostileWords = {"dev`touch pwned`",
                             "claude$(touch pwned)",
                             "$HOME",
                             "${PATH}",
                             "a;touch pwned",
                             "a&touch pwned",
                             "a|tee pwned",
                             "<in",
                             ">pwned",
                             "(x)",
                             "{a,b}",
                             "{}",
                             "*",
                             "?",
                             "[ab]",
                             "~",
                             "~root",
                             "#x",
                             "a#b",
                             "!!",
                             "x!ech",
                             "!$",
                             "it's",
                             "it's here",
                             "a\"b",
                             "\"",
                             "'",
                             "''",
                             "\\",
                             "a\\",
                             "C:\\My Work\\",
                             "a\\\"b",
                             "C:\\ws",
                             "line\nbreak",
                             "\n",
                             "tab\there",
                             "\r",
                             "\x03touch pwned",
                             "\x1b[201~;touch pwned",
                             "\x7f",
                             "caf\xC3\xA9",
                             "\xC2\xA0nbsp",
                             "\xC2\x85nel",
                             "\xC2\x9B",
                             "\xE2\x80\x98q\xE2\x80\x99",
                             "it\xE2\x80\x99s here",
                             "\xE2\x80\x9Cq\xE2\x80\x9D",
                             "\xE2\x80\x9E$x",
                             "\xE2\x80\x93"
                             "en-dash",
                             "\xE2\x80\x94x:y",
                             "-x:y",
                             "--%",
                             "@splat",
                             "a,b",
                             "a b",
                             "  ",
                             "=x",
                             "a=b",
                             "%x%",
                             "^x",
                             "$'x'",
                             "$\"x\"",
                             "\xF0\x9F\x9A\x80 rocket",
                             "a\xE2\x80\xA8"
                             "b",
                             "0x10",
                             "1.0",
                             "--",
                             "-v",
                             "go,java",
                             "big one",
                             "--clean-global"};

// Random words over pieces that the two shells treat in every way there is.
class WordGenerator {
public:
    // Seeding explicitly lets every generator built with the same seed replay the same words.
    explicit WordGenerator(unsigned seed) : random_(seed) {}
    // A word joins 1 to 8 pieces drawn uniformly from the table below. A single word can therefore
    // mix quotes, expansions, control bytes and non-ASCII bytes. Multi-character pieces such as
    // "$(" and "!!" make those openers appear whole more often than chance pairing would.
    std::string word() {
        static const std::vector<std::string> pieces = {"a",
                                                        "Z",
                                                        "0",
                                                        "-",
                                                        "_",
                                                        ".",
                                                        "/",
                                                        "\\",
                                                        ":",
                                                        ",",
                                                        "@",
                                                        "%",
                                                        "+",
                                                        "=",
                                                        " ",
                                                        "\t",
                                                        "\n",
                                                        "\r",
                                                        "\x01",
                                                        "\x03",
                                                        "\x1b",
                                                        "\x7f",
                                                        "$",
                                                        "`",
                                                        "'",
                                                        "\"",
                                                        ";",
                                                        "&",
                                                        "|",
                                                        "<",
                                                        ">",
                                                        "(",
                                                        ")",
                                                        "{",
                                                        "}",
                                                        "[",
                                                        "]",
                                                        "*",
                                                        "?",
                                                        "~",
                                                        "#",
                                                        "!",
                                                        "^",
                                                        "\xC3\xA9",
                                                        "\xC2\xA0",
                                                        "\xC2\x85",
                                                        "\xE2\x80\x98",
                                                        "\xE2\x80\x99",
                                                        "\xE2\x80\x9A",
                                                        "\xE2\x80\x9B",
                                                        "\xE2\x80\x9C",
                                                        "\xE2\x80\x9D",
                                                        "\xE2\x80\x9E",
                                                        "\xE2\x80\x93",
                                                        "\xE2\x80\x94",
                                                        "\xE2\x80\x95",
                                                        "\xE2\x80\xA8",
                                                        "\xF0\x9F\x9A\x80",
                                                        "$(",
                                                        "${",
                                                        "--",
                                                        "!!"};
        // Both ranges are inclusive: length covers 1 through 8, and piece covers every index of
        // the table.
        std::uniform_int_distribution<std::size_t> length(1, 8), piece(0, pieces.size() - 1);
        std::string w;
        // n counts down from the drawn length. For example, a draw of 3 appends three pieces.
        for (std::size_t n = length(random_); n > 0; --n) w += pieces[piece(random_)];
        return w;
    }
    // The command stays word zero and is never randomised, so only the arguments vary. Each line
    // has 2 to 6 words in all.
    Words line(std::string command) {
        Words words = {std::move(command)};
        std::uniform_int_distribution<int> count(1, 5);
        for (int n = count(random_); n > 0; --n) words.push_back(word());
        return words;
    }

private:
    // word and line share this engine, so successive calls continue one sequence instead of
    // restarting it.
    std::mt19937 random_;
};

// Returns true for any C0 control byte, for DEL, and for the two-byte UTF-8 form of the C1
// controls U+0080 to U+009F (0xC2 followed by 0x80 to 0x9F). The table tests show such characters
// written as [char]0xNN or $'\xNN' escapes, so a rendered line must hold none of them raw.
bool has_raw_control(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // The i + 1 bound keeps the check inside the text. A lone 0xC2 at the very end is not
        // counted as a control.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

// Every line of hostile words: one word at a time, all of them at once, and
// `random` lines of random ones, behind the given command.
std::vector<Words> lines_to_paste(const std::string& command, int random) {
    // Builds, in order: one line per hostile word as the value of "--path", one line holding every
    // hostile word at once, and then `random` generated lines.
    std::vector<Words> lines;
    // Placing each word after "--path" tests it in argument position, where the separate rules for
    // the command word do not apply.
    for (const auto& word : kHostileWords) lines.push_back({command, "--path", word});
    Words all = {command};
    all.insert(all.end(), kHostileWords.begin(), kHostileWords.end());
    // With every word in one line, a quote left open or an escape leaking from one word would
    // spoil the words after it.
    lines.push_back(all);
    // The fixed seed gives the same random lines on every run for a given count, so a failure
    // repeats.
    WordGenerator generator(20240611);
    for (int i = 0; i < random; ++i) lines.push_back(generator.line(command));
    return lines;
}

}  // namespace

// Plain words stay bare in both shells. Spaces get double quotes. A lone apostrophe is doubled
// inside PowerShell single quotes, while bash closes the quote, escapes the apostrophe and reopens
// ('\''). Some choices differ by shell: "go,java" is quoted only for PowerShell, and "C:\ws" and
// "=x" only for bash. A word holding a control character becomes a PowerShell concatenation of
// [char]0xNN pieces, or a bash $'...' string in which apostrophes and "!" are hex-escaped too.
TEST(CommandLineText, WordsTheShellTakesAsTheyStandKeepTheirPlainForm) {
    struct Case {
        std::string word;
        std::string powershell;
        std::string bash;
    };
    const Case cases[] = {
        {"default", "default", "default"},
        {"--model", "--model", "--model"},
        {"claude-yolo", "claude-yolo", "claude-yolo"},
        {"C:\\ws", "C:\\ws", "'C:\\ws'"},  // bash takes a backslash as an escape
        {"C:\\My Work", "\"C:\\My Work\"", "\"C:\\My Work\""},
        {"big one", "\"big one\"", "\"big one\""},
        {"", "", ""},
        {"go,java", "'go,java'", "go,java"},  // PowerShell's array operator
        {"a\"b", "'a\"b'", "\"a\\\"b\""},
        {"it's here", "\"it's here\"", "\"it's here\""},
        {"it's", "'it''s'", "'it'\\''s'"},
        {"dev`touch x`", "'dev`touch x`'", "'dev`touch x`'"},
        {"claude$(touch y)", "'claude$(touch y)'", "'claude$(touch y)'"},
        {"a b!c", "\"a b!c\"", "'a b!c'"},  // history expansion inside double quotes
        {"C:\\My Work\\", "\"C:\\My Work\\\"", "'C:\\My Work\\'"},
        {"a\tb", "('a' + [char]0x09 + 'b')", "$'a\\x09b'"},
        {"\n", "('' + [char]0x0A)", "$'\\x0A'"},
        {"it's\n!", "('it''s' + [char]0x0A + '!')", "$'it\\x27s\\x0A\\x21'"},
        {"nel\xC2\x85", "('nel' + [char]0x85)", "$'nel\\xC2\\x85'"},
        {"\xE2\x80\x99q", "'\xE2\x80\x99\xE2\x80\x99q'", "\xE2\x80\x99q"},
        {"caf\xC3\xA9", "'caf\xC3\xA9'", "caf\xC3\xA9"},
        {"-m:gpt", "'-m:gpt'", "-m:gpt"},
        {"=x", "=x", "'=x'"},
    };
    // Each word is checked in both flavors against the same row, so a row documents how the two
    // shells differ.
    for (const auto& c : cases) {
        EXPECT_EQ(quote_command_word(c.word, Flavor::windows), c.powershell) << c.word;
        EXPECT_EQ(quote_command_word(c.word, Flavor::posix), c.bash) << c.word;
    }
}

// As the first word, a plain absolute path stays bare. Under Windows, any quoted command is
// preceded by the call operator "&", and a bare relative name or an empty command is quoted too.
// Under bash, "time" and "a=/b" are quoted, since bash would otherwise read them as a reserved
// word and a variable assignment.
TEST(CommandLineText, TheCommandIsQuotedWhereTheShellWouldTakeItForSomethingElse) {
    struct Case {
        std::string command;
        Flavor flavor;
        std::string shown;
    };
    const Case cases[] = {
        {"C:\\L\\vantrel.ps1", Flavor::windows, "C:\\L\\vantrel.ps1 --path x"},
        {"C:\\My Tools\\vantrel.ps1", Flavor::windows, "& \"C:\\My Tools\\vantrel.ps1\" --path x"},
        {"C:\\it's\\vantrel.ps1", Flavor::windows, "& 'C:\\it''s\\vantrel.ps1' --path x"},
        {"vantrel.ps1", Flavor::windows, "& 'vantrel.ps1' --path x"},
        {"", Flavor::windows, "& '' --path x"},
        {"/opt/vantrel.sh", Flavor::posix, "/opt/vantrel.sh --path x"},
        {"/opt/my tools/vantrel.sh", Flavor::posix, "\"/opt/my tools/vantrel.sh\" --path x"},
        {"vantrel.sh", Flavor::posix, "'vantrel.sh' --path x"},
        {"time", Flavor::posix, "'time' --path x"},
        {"a=/b", Flavor::posix, "'a=/b' --path x"},
        {"", Flavor::posix, "'' --path x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_line_text({c.command, "--path", "x"}, c.flavor), c.shown) << c.command;
    // Empty words after the command are written as nothing under the Windows flavor, leaving two
    // spaces. The command alone becomes '' when empty, as the table above shows.
    EXPECT_EQ(command_line_text({"C:\\s", "--path", "", "--launch", "", "--"}, Flavor::windows),
              "C:\\s --path  --launch  --");
}

// The second command holds "$", a space and an apostrophe, so the command-word quoting is
// exercised along with every hostile and random line.
TEST(CommandLineText, PowerShellReadsBackEveryWordAsItWas) {
    for (const std::string command : {"C:\\Tools\\vantrel.ps1", "C:\\My $Tools\\it's\\vantrel.ps1"}) {
        for (const Words& words : lines_to_paste(command, 2000)) {
            std::string line = command_line_text(words, Flavor::windows);
            EXPECT_FALSE(has_raw_control(line)) << line;
            PastedLine read = read_powershell_line(line);
            // The parse must succeed and give back every word, the command included, exactly as it
            // was sent.
            EXPECT_TRUE(read.ok) << read.error << ": " << line;
            EXPECT_EQ(read.words, words) << line;
        }
    }
}

#ifndef _WIN32
// Every line is typed into one bash session, each line running a recorder script. The recorder
// appends each run's argument count and then each argument, one NUL-terminated entry at a time.
// The records are then matched to the lines in order.
TEST(CommandLineText, BashGetsEveryWordAndRunsNothingElse) {
    TempDir dir;
    // A recorder in a folder whose own name needs quoting as a command.
    for (const std::string folder : {"bin", "my bin $HOME `x`"}) {
        fs::create_directory(dir / folder);
        const fs::path recorder = dir / folder / "record";
        // printf reuses its '%s\0' format for each argument, ending "$#" and every "$@" entry with
        // a NUL. An argument can never hold a NUL, so splitting on it recovers the entries
        // exactly.
        write_file(recorder, "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> \"$0.out\"\n");
        // owner_all makes the recorder executable, so bash can run it by path.
        fs::permissions(recorder, fs::perms::owner_all);

        std::vector<Words> lines = lines_to_paste(recorder.string(), 150);
        std::string typed;
        for (const Words& words : lines) {
            std::string line = command_line_text(words, Flavor::posix);
            EXPECT_FALSE(has_raw_control(line)) << line;
            typed += line + "\n";
        }
        // The lines run with dir as the working folder, so any file a word managed to create would
        // land where the final check looks.
        ProcessResult bash = paste_into_bash(typed, dir.path());
        EXPECT_EQ(bash.exit_code, 0) << bash.err;

        // Each run recorded its argument count, then its arguments.
        Words recorded = split_nul_terminated(read_file(recorder.string() + ".out"));
        std::size_t at = 0;
        // Each line consumes one count and then that many entries. The min clamp stops a short
        // record from reading past the end and turns it into a failed comparison instead.
        for (const Words& words : lines) {
            ASSERT_LT(at, recorded.size()) << "no record for: " << command_line_text(words, Flavor::posix);
            std::size_t count = std::stoul(recorded[at++]);
            Words got(recorded.begin() + static_cast<std::ptrdiff_t>(at),
                      recorded.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, recorded.size())));
            at += count;
            // The recorder sees only the arguments, so the command word is dropped from the
            // expected list.
            EXPECT_EQ(got, Words(words.begin() + 1, words.end())) << command_line_text(words, Flavor::posix);
        }
        // Every record must be consumed. An extra run of the recorder from any line would leave
        // entries over.
        EXPECT_EQ(at, recorded.size());
    }
    // No hostile word's embedded command or redirection created this file in the folder the lines
    // ran in.
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}
#endif
