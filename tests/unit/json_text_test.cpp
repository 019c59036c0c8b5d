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
    auto doc = parse_json_text("{\n  \"list\": [\n    12,\n    \"x\",\n    [true, [null]],\n    {\"k\": 1}\n  ]\n}");
    ASSERT_TRUE(doc.ok());
    JsonCursor root(doc->root, &*doc);
    const Json& list = doc->root["list"];
    EXPECT_EQ(root.child(list[0]).error("bad").text, "bad at line 3 column 6");
    EXPECT_EQ(root.child(list[1]).error("bad").text, "bad at line 4 column 7");
    EXPECT_EQ(root.child(list[2][1][0]).error("bad").text, "bad at line 5 column 16");
    EXPECT_EQ(root.child(list[2]).error("bad").text, "bad at line 5 column 18");
    EXPECT_EQ(root.child(list[3]["k"]).error("bad").text, "bad at line 6 column 11");
    EXPECT_EQ(root.child(list).error("bad").text, "bad at line 7 column 3");
    EXPECT_EQ(root.error("bad").text, "bad at line 8 column 1");
    // The places follow the document when it moves.
    JsonDocument moved = std::move(doc).value();
    EXPECT_EQ(JsonCursor(moved.root, &moved).child(moved.root["list"][2]).error("bad").text, "bad at line 5 column 18");
    // A value that did not come from text carries no place.
    Json bare = 1;
    EXPECT_EQ(JsonCursor(bare).error("bad").text, "bad");
}

TEST(JsonText, RecordsTheFirstRepeatedKeyOfEachObjectForItsReader) {
    auto doc =
        parse_json_text("[{\"a\": 1, \"a\": 2, \"a\": 3},\n {\"b\": {\"c\": 0, \"c\": 1}}]", DuplicateKeys::record);
    ASSERT_TRUE(doc.ok()) << doc.error();
    JsonCursor root(doc->root, &*doc);
    const Json& first = doc->root[0];
    EXPECT_EQ(first["a"], 3);
    EXPECT_EQ(root.child(first).duplicate_key()->text, "duplicate field `a` at line 1 column 13");
    EXPECT_FALSE(root.child(doc->root[1]).duplicate_key());
    EXPECT_EQ(root.child(doc->root[1]["b"]).duplicate_key()->text, "duplicate field `c` at line 2 column 19");
    EXPECT_FALSE(root.duplicate_key());
}

TEST(JsonText, MessagesAndLinesReadAsBareValues) {
    // A repeated key keeps its last value and a byte-order mark is skipped,
    // as a web page's or a shell's JSON writer may send them.
    auto value = parse_json_value("\xEF\xBB\xBF{\"a\": 1, \"a\": [2]}");
    ASSERT_TRUE(value.ok()) << value.error();
    EXPECT_EQ(*value, Json::parse(R"({"a":[2]})"));
    for (const char* text : {"{\"a\": tru}", "", "{} x", "{\"a\":"}) {
        auto refused = parse_json_value(text);
        ASSERT_FALSE(refused.ok()) << text;
        EXPECT_NE(refused.error().find(" at line 1 column "), std::string::npos) << refused.error();
    }
}

TEST(JsonText, BoundsNestingAndNamesThePlaceOfTheFirstLevelTooMany) {
    auto nested = [](std::size_t depth, std::string_view open, std::string_view inner, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        text += inner;
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    const std::string too_deep = "too deeply nested: more than 256 levels of arrays and objects";
    struct Case {
        std::string text;
        std::string error;  // empty: accepted
    };
    for (const Case& c : std::vector<Case>{
             {nested(kMaxJsonDepth, "[", "", "]"), ""},
             {nested(kMaxJsonDepth, "{\"a\":", "1", "}"), ""},
             {nested(kMaxJsonDepth + 1, "[", "", "]"), too_deep + " at line 1 column 257"},
             {nested(kMaxJsonDepth + 1, "{\"a\":", "1", "}"), too_deep + " at line 1 column 1281"},
             {nested(kMaxJsonDepth + 1, "[\n", "", "]"), too_deep + " at line 257 column 1"},
             // Far deeper, closed or not: refused at the same place, without a
             // crash and without reading on.
             {nested(100'000, "[", "", "]"), too_deep + " at line 1 column 257"},
             {nested(100'000, "{\"k\":[", "", "]}").substr(0, 600'000), too_deep + " at line 1 column 769"},
         }) {
        auto document = parse_json_text(c.text);
        auto value = parse_json_value(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(document.ok()) << document.error();
            EXPECT_TRUE(value.ok()) << value.error();
        } else {
            ASSERT_FALSE(document.ok()) << c.text.substr(0, 40);
            ASSERT_FALSE(value.ok()) << c.text.substr(0, 40);
            EXPECT_EQ(document.error(), c.error);
            EXPECT_EQ(value.error(), c.error);
        }
    }
}
