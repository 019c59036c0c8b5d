/*
 * Checks the JSON helpers: string escaping and compact or indented output on the writing side, key
 * order and value descriptions on the reading side, and release_json, which empties a parsed value
 * of any shape. Json visits object keys in byte order, while OrderedJson keeps them in insertion
 * order.
 */
#include "json/json.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

// Quote and backslash are escaped, and so is each control byte below 0x20, five of them in short
// form; DEL, the slash and valid UTF-8 pass unchanged, and an invalid byte becomes U+FFFD.
TEST(JsonWriter, EscapesStringsExactly) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", R"("plain")"},
             {"q\"b\\", R"("q\"b\\")"},
             {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
             {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
             {"\x7f/", "\"\x7f/\""},
             {"\xC3\xA9\xE2\x80\x94", "\"\xC3\xA9\xE2\x80\x94\""},
             {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
         }) {
        EXPECT_EQ(json_string_literal(c.in), c.out);
    }
}

TEST(JsonWriter, KeepsFieldOrderCompactAndIndented) {
    OrderedJson record;
    record["zeta"] = 1;
    record["alpha"] = OrderedJson::array();
    record["mid"] = "x";
    EXPECT_EQ(dump_compact(record), R"({"zeta":1,"alpha":[],"mid":"x"})");
    // Two spaces per level, and an empty array stays [] on one line.
    EXPECT_EQ(dump_indented(record), "{\n  \"zeta\": 1,\n  \"alpha\": [],\n  \"mid\": \"x\"\n}");
}

TEST(JsonReader, VisitsKeysInByteOrder) {
    Json value = Json::parse(R"({"b":1,"B":2,"\u00e9":3,"a":4})");
    std::vector<std::string> keys;
    for (const auto& [key, _] : value.items()) keys.push_back(key);
    // Byte order puts "B" (0x42) before "a" (0x61) and "b", and é, whose UTF-8 starts with 0xC3,
    // last.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b", "\xC3\xA9"}));
}

// A float keeps its fractional part in the description, so 10.0 is not reported as an integer.
TEST(JsonReader, DescribesFoundValues) {
    struct Case {
        const char* json;
        const char* description;
    };
    for (const Case& c : std::vector<Case>{
             {"null", "null"},
             {"true", "boolean `true`"},
             {"5", "integer `5`"},
             {"-5", "integer `-5`"},
             {"10.0", "floating point `10.0`"},
             {"2.5", "floating point `2.5`"},
             {"\"true\"", "string \"true\""},
             {"[1]", "sequence"},
             {"{}", "map"},
         }) {
        EXPECT_EQ(describe_json_value(Json::parse(c.json)), c.description) << c.json;
    }
    EXPECT_EQ(invalid_type_text(Json::parse("\"x\""), "a boolean"), "invalid type: string \"x\", expected a boolean");
    // 4294967296 is 2^32, one past the largest u32; -5 is out of that range on the other side.
    EXPECT_EQ(invalid_integer_text(Json::parse("4294967296"), "u32"),
              "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(invalid_integer_text(Json::parse("-5"), "u32"), "invalid value: integer `-5`, expected u32");
}

TEST(JsonRelease, EmptiesValuesOfAnyShape) {
    std::string deep;
    // 600 rounds of [ and {"k": give 1200 nested levels.
    for (int i = 0; i < 600; ++i) deep += "[{\"k\":";
    deep += "1";
    for (int i = 0; i < 600; ++i) deep += "}]";
    for (const std::string& text : {std::string(R"({"a":[1,{"b":[[],{},"x"]},[[[2]]]],"c":{"d":null}})"),
                                    std::string(R"([[],[[]],{"":{}}])"), std::string("7"), deep}) {
        Json value = Json::parse(text);
        release_json(value);
        // A scalar such as 7 is not structured and passes as it is.
        EXPECT_TRUE(!value.is_structured() || value.empty()) << text.substr(0, 40);
        OrderedJson ordered = OrderedJson::parse(text);
        release_json(ordered);
        EXPECT_TRUE(!ordered.is_structured() || ordered.empty()) << text.substr(0, 40);
    }
}
