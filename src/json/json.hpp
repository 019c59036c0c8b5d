#pragma once
// The JSON layer shared by every reader and writer.
//
// Readers work on `Json`, whose objects iterate their keys in ascending byte
// order (std::map over std::string compares as unsigned bytes). Writers build
// `OrderedJson`, which keeps each record's field order.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vantrel {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Compact text, no white space; strings escaped as JSON requires with
// lower-case \u00xx, non-ASCII kept as UTF-8, ill-formed UTF-8 as U+FFFD.
std::string dump_compact(const OrderedJson& value);
std::string dump_compact(const Json& value);

// Two-space indented text with no final line feed.
std::string dump_indented(const OrderedJson& value);

// One string as a compact JSON string literal (lossy for ill-formed UTF-8).
std::string json_string_literal(std::string_view text);

// How a reader error names the value that it found: "string \"x\"",
// "integer `5`", "floating point `10.0`", "boolean `true`", "null",
// "sequence", "map".
std::string describe_json_value(const Json& value);

// "invalid type: <description>, expected <expected>"
std::string invalid_type_text(const Json& found, std::string_view expected);

// "invalid value: integer `<n>`, expected <expected>"
std::string invalid_integer_text(const Json& found, std::string_view expected);

}  // namespace vantrel
