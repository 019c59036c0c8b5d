#include "support/utf8.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(Utf8, LossyConversionReplacesEachIllFormedSequence) {
    struct Case {
        std::string in, out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    for (const Case& c : std::vector<Case>{
             {"plain", "plain"},
             {"caf\xC3\xA9", "caf\xC3\xA9"},
             {"a\xFFz", "a" + fffd + "z"},
             {"\xC3", fffd},                                   // truncated at the end
             {"\xE2\x82", fffd},                               // maximal subpart counts once
             {"\xC0\xAF", fffd + fffd},                        // overlong: two bytes, two marks
             {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
             {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},         // four-byte emoji kept
             {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
         }) {
        EXPECT_EQ(to_utf8_lossy(c.in), c.out) << c.in;
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

// Windows paths are UTF-16 and may hold a surrogate without its pair: only
// that unit becomes U+FFFD.
TEST(Utf8, Utf16TextKeepsEveryCharacterButAnUnpairedSurrogate) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    for (const Case& c : std::vector<Case>{
             {u"", ""},
             {u"C:\\T\u00f6ols\\x", "C:\\T\xC3\xB6ols\\x"},
             {u"C:\\T\u00f6ols\\\xD800x", "C:\\T\xC3\xB6ols\\" + fffd + "x"},
             {u"\xDC00\xD800", fffd + fffd},  // a low before a high: no pair
             {u"\xD83D\xDC33 \x20AC \x07FF \x0080", "\xF0\x9F\x90\xB3 \xE2\x82\xAC \xDF\xBF \xC2\x80"},
             {u"\xD83D", fffd},                                   // cut at the end
             {u"\xD83D\xD83D\xDC33", fffd + "\xF0\x9F\x90\xB3"},  // the second high pairs
         }) {
        std::string out = utf16_to_utf8_lossy(c.in);
        EXPECT_EQ(out, c.out);
        EXPECT_TRUE(is_valid_utf8(out));
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_unicode_white_space(" \t1.2.3\r\n"), "1.2.3");
    EXPECT_EQ(trim_unicode_white_space("\xC2\xA0v2\xE3\x80\x80"), "v2");    // NBSP, ideographic space
    EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
    EXPECT_EQ(trim_unicode_white_space("  "), "");
    EXPECT_EQ(trim_unicode_white_space("a b"), "a b");
}
