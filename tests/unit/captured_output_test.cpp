#include "platform/captured_output.hpp"

#include <gtest/gtest.h>

#include <random>

#include "support/utf8.hpp"

using namespace vantrel;
using platform::CapturedOutput;
using platform::left_out_line;

namespace {

std::string captured(std::size_t keep, std::string_view bytes) {
    CapturedOutput output(keep);
    output.append(bytes);
    return output.text();
}

}  // namespace

TEST(CapturedOutput, KeepsBothEndsAndCountsWhatIsLeftOut) {
    const std::string e_acute = "\xC3\xA9";
    const std::string whale = "\xF0\x9F\x90\xB3";
    struct Case {
        std::string bytes;
        std::string text;  // with a keep of 4 bytes at each end
    };
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {"12345678", "12345678"},
             {"123456789", "1234\n[... 1 byte left out ...]\n6789"},
             {"abc\nxyz\nMIDDLE\nend\n", "abc\n[... 11 bytes left out ...]\nend\n"},
             // A character cut at an edge is left out whole.
             {"abc" + e_acute + "---" + e_acute + "xyz", "abc\n[... 7 bytes left out ...]\nxyz"},
             {"a" + whale + "......" + whale + "z", "a\n[... 14 bytes left out ...]\nz"},
             {"ab" + e_acute + "------" + e_acute + "xy",
              "ab" + e_acute + "\n[... 6 bytes left out ...]\n" + e_acute + "xy"},
             // Ill-formed bytes at an edge are not a cut character: U+FFFD.
             {"abc\xFF-----\xFFxyz", "abc\xEF\xBF\xBD\n[... 5 bytes left out ...]\n\xEF\xBF\xBDxyz"},
         }) {
        EXPECT_EQ(captured(4, c.bytes), c.text) << c.bytes;
    }
    EXPECT_EQ(left_out_line(9437184), "[... 9437184 bytes left out ...]");
}

TEST(CapturedOutput, TheDefaultBoundKeepsHalfAMebibyteAtEachEnd) {
    CapturedOutput output;
    const std::string line(1023, 'x');
    for (int i = 0; i < 10 * 1024; ++i) output.append(line + "\n");  // 10 MiB
    std::string text = output.text();
    EXPECT_EQ(output.total_bytes(), 10u << 20);
    EXPECT_EQ(text.size(), 2 * platform::kKeptOutputBytes + left_out_line(9u << 20).size() + 1);
    EXPECT_NE(text.find("\n" + left_out_line(9u << 20) + "\n"), std::string::npos);
}

// Whatever the sizes and however the bytes arrive: the same text, valid
// UTF-8, the whole stream while it fits, and otherwise its two ends around
// a count that adds up.
TEST(CapturedOutput, PropertiesHoldForRandomSizesAndChunkings) {
    std::mt19937 rng(20261217);
    const std::vector<std::string> pieces = {"a", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x90\xB3", "\xFF", "\x80"};
    for (int round = 0; round < 3000; ++round) {
        const std::size_t keep = rng() % 24;
        std::string stream;
        const std::size_t target = rng() % (round % 10 == 0 ? 4096 : 80);
        while (stream.size() < target) stream += pieces[rng() % pieces.size()];

        CapturedOutput whole(keep), chunked(keep);
        whole.append(stream);
        for (std::size_t at = 0; at < stream.size();) {
            std::size_t n = std::min<std::size_t>(stream.size() - at, rng() % (2 * keep + 3));
            chunked.append(std::string_view(stream).substr(at, n));
            at += n;
        }
        const std::string text = whole.text();
        SCOPED_TRACE(::testing::Message() << "keep " << keep << ", " << stream.size() << " bytes");
        ASSERT_EQ(chunked.text(), text);
        ASSERT_EQ(whole.total_bytes(), stream.size());
        ASSERT_TRUE(is_valid_utf8(text));
        if (stream.size() <= 2 * keep) {
            ASSERT_EQ(text, to_utf8_lossy(stream));
            continue;
        }
        // The kept start, the line, the kept end: at most `keep` bytes of
        // each end of the stream, and at most 3 fewer where a character was
        // cut, with a count that makes up the rest.
        const std::size_t line_at = text.find("[... ");
        ASSERT_NE(line_at, std::string::npos);
        const std::uint64_t left_out = std::stoull(text.substr(line_at + 5));
        const std::string line = left_out_line(left_out) + "\n";
        ASSERT_EQ(text.substr(line_at, line.size()), line);
        bool matched = false;
        for (std::size_t head = keep; head + 3 >= keep && head <= keep && !matched; --head) {
            const std::size_t tail = stream.size() - head - left_out;
            if (tail > keep || tail + 3 < keep) continue;
            std::string expected = to_utf8_lossy(std::string_view(stream).substr(0, head));
            if (!expected.empty() && expected.back() != '\n') expected += '\n';
            expected += line + to_utf8_lossy(std::string_view(stream).substr(stream.size() - tail));
            matched = text == expected;
            if (head == 0) break;
        }
        ASSERT_TRUE(matched) << text;
    }
}
