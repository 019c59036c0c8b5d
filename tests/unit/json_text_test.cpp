/*
 * Checks reading JSON from text along with the places of its values. parse_json_text returns a
 * JsonDocument whose root can be paired with the document in a JsonCursor, so that an error about
 * any value names its line and column; parse_json_value returns only the Json value. Both refuse
 * the same malformed texts with the same message ending in " at line L column C", and both refuse
 * nesting beyond kMaxJsonDepth. parse_json_text refuses repeated keys unless DuplicateKeys::record
 * is passed, which keeps the last value and records the first repeat on its object; numbers past
 * 64 bits or past double are kept as their literals.
 */
#include "json/json_text.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(JsonText, AcceptsValueWithSurroundingWhiteSpace) {
    auto doc = parse_json_text(" \t\r\n{\"a\": [1, {\"b\": null}]}\n ");
    ASSERT_TRUE(doc.ok()) << doc.error();
    // count rather than a value check: the key must be there even though its value is null.
    EXPECT_EQ(doc->root["a"][1].count("b"), 1u);
}

// Lines and columns count from 1 and name the last byte read: the closing quote of a repeated key,
// the stray x, the } where a literal broke off. Empty text has read nothing, hence column 0, and a
// byte-order mark is refused at its first byte.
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
        // An empty expected part is found in any message, so those cases check only the place.
        EXPECT_NE(doc.error().find(c.contains), std::string::npos) << doc.error();
        EXPECT_TRUE(doc.error().ends_with(c.location)) << c.text << " -> " << doc.error();
    }
}

TEST(JsonText, NamesThePlaceOfAValueForReaders) {
    auto doc = parse_json_text("{\n  \"list\": [\n    12,\n    \"x\",\n    [true, [null]],\n    {\"k\": 1}\n  ]\n}");
    ASSERT_TRUE(doc.ok());
    JsonCursor root(doc->root, &*doc);
    const Json& list = doc->root["list"];
    // A scalar is placed at its last character: the 2 of 12 at column 6, the closing quote of "x"
    // at column 7.
    EXPECT_EQ(root.child(list[0]).error("bad").text, "bad at line 3 column 6");
    EXPECT_EQ(root.child(list[1]).error("bad").text, "bad at line 4 column 7");
    EXPECT_EQ(root.child(list[2][1][0]).error("bad").text, "bad at line 5 column 16");
    // A container is placed at its closing bracket: list[2] ends at column 18, right after its
    // inner array's bracket at 17.
    EXPECT_EQ(root.child(list[2]).error("bad").text, "bad at line 5 column 18");
    EXPECT_EQ(root.child(list[3]["k"]).error("bad").text, "bad at line 6 column 11");
    EXPECT_EQ(root.child(list).error("bad").text, "bad at line 7 column 3");
    EXPECT_EQ(root.error("bad").text, "bad at line 8 column 1");
    // The places follow the document when it moves.
    JsonDocument moved = std::move(doc).value();
    // The places travel with the moved document, so a cursor on it still finds column 18.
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
    // The last of the three values is kept.
    EXPECT_EQ(first["a"], 3);
    // Column 13 is the closing quote of the second "a", the first repeat; the third one is not
    // reported.
    EXPECT_EQ(root.child(first).duplicate_key()->text, "duplicate field `a` at line 1 column 13");
    // The repeat of c belongs to the inner object, not to the object that holds b.
    EXPECT_FALSE(root.child(doc->root[1]).duplicate_key());
    EXPECT_EQ(root.child(doc->root[1]["b"]).duplicate_key()->text, "duplicate field `c` at line 2 column 19");
    EXPECT_FALSE(root.duplicate_key());
}

TEST(JsonText, MessagesAndLinesReadAsBareValues) {
    // A repeated key keeps its last value and a byte-order mark is skipped,
    // as a web page's or a shell's JSON writer may send them.
    auto value = parse_json_value("\xEF\xBB\xBF{\"a\": 1, \"a\": [2]}");
    ASSERT_TRUE(value.ok()) << value.error();
    // The byte-order mark is skipped and a holds the later [2].
    EXPECT_EQ(*value, Json::parse(R"({"a":[2]})"));
    // A cut-off object is refused as well, still with a place.
    for (const char* text : {"{\"a\": tru}", "", "{} x", "{\"a\":"}) {
        auto refused = parse_json_value(text);
        ASSERT_FALSE(refused.ok()) << text;
        EXPECT_NE(refused.error().find(" at line 1 column "), std::string::npos) << refused.error();
    }
}

TEST(JsonText, BoundsNestingAndNamesThePlaceOfTheFirstLevelTooMany) {
    // Builds depth openers, the inner text, then depth closers.
    auto nested = [](std::size_t depth, std::string_view open, std::string_view inner, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        text += inner;
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    // The 256 in the message matches kMaxJsonDepth, as the column of the first refused level
    // shows.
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
            // Both parsers must give the very same message.
            EXPECT_EQ(document.error(), c.error);
            EXPECT_EQ(value.error(), c.error);
        }
    }
}

// The library would take a NUL byte outside a string for the end of the
// text, so that a text with a tail behind one would load without it; it is
// a byte out of place like any other, in files and messages alike.
TEST(JsonText, ANulByteIsAByteOutOfPlaceAtItsLineAndColumn) {
    using namespace std::string_literals;
    // The message for a NUL after a complete value; the column is that of the NUL itself.
    const std::string after_value =
        "syntax error while parsing value - invalid literal; last read: '<U+0000>'; "
        "expected end of input";
    // The message for a NUL where a value should begin.
    const std::string for_a_value =
        "syntax error while parsing value - invalid literal; last read: '<U+0000>'; "
        "expected '[', '{', or a literal";
    struct Case {
        std::string text;
        std::string error;
    };
    // The first object spans 32 bytes, so its NUL is at column 33 and the text is refused instead
    // of loading without its tail.
    for (const Case& c : std::vector<Case>{
             {"{\"workspaces\":[],\"lastUsed\":\"x\"}\0junk"s, after_value + " at line 1 column 33"},
             {"{\"a\":1}\0"s, after_value + " at line 1 column 8"},
             {"{}\n \0\n"s, after_value + " at line 2 column 2"},
             {"1\0"s, after_value + " at line 1 column 2"},
             {"\0"s, for_a_value + " at line 1 column 1"},
             {"\0{}"s, for_a_value + " at line 1 column 1"},
             {"{\"a\":\0}"s, for_a_value + " at line 1 column 6"},
             {"[1\0]"s,
              "syntax error while parsing array - invalid literal; last read: '<U+0000>'; expected ']' at line 1 "
              "column 3"},
             {"{\0}"s,
              "syntax error while parsing object key - invalid literal; last read: '<U+0000>'; expected string "
              "literal at line 1 column 2"},
             {"\"a\0b\""s,
              "syntax error while parsing value - invalid string: control character U+0000 (NUL) must be "
              "escaped to \\u0000; last read: '\"a<U+0000>' at line 1 column 3"},
         }) {
        auto document = parse_json_text(c.text);
        auto value = parse_json_value(c.text);
        ASSERT_FALSE(document.ok()) << c.text;
        ASSERT_FALSE(value.ok()) << c.text;
        EXPECT_EQ(document.error(), c.error);
        EXPECT_EQ(value.error(), c.error);
    }
    // Escaped, it is a character of the string like any other.
    auto escaped = parse_json_text(R"({"a":"x\u0000y"})");
    ASSERT_TRUE(escaped.ok()) << escaped.error();
    // The s literal keeps the NUL, so the comparison covers all three bytes.
    EXPECT_EQ(escaped->root["a"], "x\0y"s);
}

// Integers beyond 64 bits and floats beyond double are values like any
// other: kept as their literal, at their place, and never an error of the
// library.
TEST(JsonText, NumbersTheLibraryCannotHoldAreKeptAsTheirLiterals) {
    // A 1 followed by 399 zeros: a 400-digit integer.
    const std::string digits400 = "1" + std::string(399, '0');
    struct Case {
        std::string literal;
        std::string description;
    };
    // 18446744073709551615 is the largest unsigned 64-bit value and -9223372036854775808 the
    // smallest signed one, each with a neighbour just beyond. 1e999 and 0.000001e315 exceed double
    // and keep their text, while 1e-999 rounds to zero and reads as 0.0, and 1.5e308 fits and is
    // shown re-rendered as 1.5e+308.
    for (const Case& c : std::vector<Case>{
             {"18446744073709551615", "integer `18446744073709551615`"},
             {"18446744073709551616", "integer `18446744073709551616`"},
             {"-9223372036854775808", "integer `-9223372036854775808`"},
             {"-9223372036854775809", "integer `-9223372036854775809`"},
             {digits400, "integer `" + digits400 + "`"},
             {"-" + digits400, "integer `-" + digits400 + "`"},
             {"1e999", "floating point `1e999`"},
             {"-1E+999", "floating point `-1E+999`"},
             {"0.000001e315", "floating point `0.000001e315`"},
             {digits400 + ".5", "floating point `" + digits400 + ".5`"},
             {"1e-999", "floating point `0.0`"},
             {"1.5e308", "floating point `1.5e+308`"},
             {"10.0", "floating point `10.0`"},
         }) {
        SCOPED_TRACE(c.literal.substr(0, 30));
        const std::string text = "{\"list\": [\"1e999\", 7,\n " + c.literal + ", true], \"n\": " + c.literal + "}";
        auto document = parse_json_text(text);
        ASSERT_TRUE(document.ok()) << document.error();
        auto value = parse_json_value(text);
        ASSERT_TRUE(value.ok()) << value.error();
        // Both parsers read the same values from the same text.
        EXPECT_EQ(document->root, *value);
        const Json& list = document->root["list"];
        EXPECT_EQ(list[0], "1e999") << "a string that looks like one stays a string";
        EXPECT_EQ(list[1], 7);
        EXPECT_EQ(describe_json_value(list[2]), c.description);
        EXPECT_EQ(list[3], true);
        EXPECT_EQ(describe_json_value(document->root["n"]), c.description);
        JsonCursor root(document->root, &*document);
        EXPECT_EQ(root.child(list[2]).error("bad").text,
                  "bad at line 2 column " + std::to_string(1 + c.literal.size()));
    }
    // A number that breaks the grammar is still the library's syntax error,
    // without the library's tag.
    for (const char* text : {"[01e999]", "[1e999e]", "[--1e999]", "[1.e999]"}) {
        // These break the number grammar, so they are refused, with a place and without the
        // library's exception tag.
        auto refused = parse_json_value(text);
        ASSERT_FALSE(refused.ok()) << text;
        EXPECT_EQ(refused.error().find("[json.exception"), std::string::npos) << refused.error();
        EXPECT_NE(refused.error().find(" at line 1 column "), std::string::npos) << refused.error();
    }
}
