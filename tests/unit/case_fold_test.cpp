#include "support/case_fold.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace vantrel;

TEST(CaseFold, NamesThatFileSystemsIgnoringCaseHoldAsOneAreEqual) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case& c : std::vector<Case>{
             {"Default", "default", true},
             {"DEFAULT.conf", "default.conf", true},
             {"\xC3\x84rger", "\xC3\xA4rger", true},          // Ä, ä
             {"\xCE\xA3\xCE\xB1", "\xCF\x83\xCE\xB1", true},  // Greek capital and small sigma
             {"\xCF\x82", "\xCF\x83", true},                  // final sigma folds to sigma
             {"\xE2\x84\xAA", "k", true},                     // the Kelvin sign
             {"\xD0\x96", "\xD0\xB6", true},                  // Cyrillic Zhe
             {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret, beyond the basic plane
             {"stra\xC3\x9F"
              "e",
              "STRASSE", false},        // ß to ss is full folding, not simple
             {"\xC4\xB0", "i", false},  // dotted capital I folds only in Turkish
             {"a b", "a  b", false},
             {"e\xCC\x81", "\xC3\xA9", false},  // no normalisation: decomposed é stays apart
             {"caf\xE9", "CAF\xE9", true},      // not UTF-8: the bad byte is U+FFFD on both sides
         }) {
        EXPECT_EQ(equal_ignoring_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(fold_case("Launch \xC3\x84-1"), "launch \xC3\xA4-1");
}
