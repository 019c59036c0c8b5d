#include "json/json_text.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(JsonText, AcceptsValueWithSurroundingWhiteSpace) {
    auto doc = parse_json_text(" \t\r\n{\"a\": [1, {\"b\": null}]}\n ");
    ASSERT_TRUE(doc.ok()) << doc.error();
    EXPECT_EQ(doc->root["a"][1].count("b"), 1u);
}

TEST(JsonText, RefusesWithLineAndColumn) {
    struct Case {
        std::string text;
        std::string contains;
        std::string location;
    };
    for (const Case& c : std::vector<Case>{
             {"{\"a\": 1,\n \"a\": 2}", "duplicate field `a`", " at line 2 column 4"},
             {"{\"x\": {\"k\": 1, \"k\": 2}}", "duplicate field `k`", " at line 1 column 18"},
             {"[{\"path\": \"a\", \"path\": \"b\"}]", "duplicate field `path`", " at line 1 column 21"},
             {"{} x", "", " at line 1 column 4"},
             {"", "", " at line 1 column 0"},
             {"  \n ", "", " at line 2 column 1"},
             {"\xEF\xBB\xBF{}", "expected value", " at line 1 column 1"},
             {"{\"a\": tru}", "invalid literal", " at line 1 column 10"},
         }) {
        auto doc = parse_json_text(c.text);
        ASSERT_FALSE(doc.ok()) << c.text;
        EXPECT_NE(doc.error().find(c.contains), std::string::npos) << doc.error();
        EXPECT_TRUE(doc.error().ends_with(c.location)) << c.text << " -> " << doc.error();
    }
}

TEST(JsonText, NamesThePlaceOfAValueForReaders) {
    auto doc = parse_json_text("{\n  \"list\": [\n    12,\n    \"x\"\n  ]\n}");
    ASSERT_TRUE(doc.ok());
    JsonCursor root(doc->root, &*doc);
    const Json& list = doc->root["list"];
    JsonCursor number = root.member("list", list).element(0, list[0]);
    JsonCursor text = root.member("list", list).element(1, list[1]);
    EXPECT_EQ(number.error("bad").text, "bad at line 3 column 6");
    EXPECT_EQ(text.error("bad").text, "bad at line 4 column 7");
    EXPECT_EQ(root.error("bad").text, "bad at line 6 column 1");
    // A value that did not come from text carries no place.
    Json bare = 1;
    EXPECT_EQ(JsonCursor(bare).error("bad").text, "bad");
}
