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

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_unicode_white_space(" \t1.2.3\r\n"), "1.2.3");
    EXPECT_EQ(trim_unicode_white_space("\xC2\xA0v2\xE3\x80\x80"), "v2");    // NBSP, ideographic space
    EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
    EXPECT_EQ(trim_unicode_white_space("  "), "");
    EXPECT_EQ(trim_unicode_white_space("a b"), "a b");
}
