#pragma once
// The JSON layer shared by every reader and writer.
//
// Readers work on `Json`, whose objects iterate their keys in ascending byte
// order (std::map over std::string compares as unsigned bytes). Writers build
// `OrderedJson`, which keeps each record's field order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A number that JSON text may hold but the library cannot: an integer beyond
// 64 bits, or a float beyond the range of double (1e999). The text reader
// keeps it as its literal, in a byte string tagged with its kind (JSON text
// never yields byte strings), so that readers report it as the number it
// is: "integer `18446744073709551616`", never a float or a library error.
enum class BigNumberKind : std::uint8_t { integer = 1, floating = 2 };

Json big_number(std::string_view literal, BigNumberKind kind);

// The kind of a big number; nullopt for every other value.
std::optional<BigNumberKind> big_number_kind(const Json& value);

// Empties `value` (arrays and objects, to their last element) without
// allocating. The library's own destructor first moves a container's
// elements onto a stack that it allocates, so a large value that goes
// while memory has run out would end the program; one released first goes
// without. Values nested deeper than 512 levels leave their deepest part to
// the library.
template <class J>
void release_json(J& value) noexcept {
    constexpr std::size_t kMaxPath = 512;
    std::array<J*, kMaxPath> path{};
    std::size_t depth = 0;
    path[depth++] = &value;
    while (depth > 0) {
        J& top = *path[depth - 1];
        J* last = nullptr;
        if (top.is_array() && !top.empty()) {
            last = &top.back();
        } else if (top.is_object() && !top.empty()) {
            last = &std::prev(top.template get_ref<typename J::object_t&>().end())->second;
        }
        if (last == nullptr) {
            --depth;
            continue;
        }
        if ((last->is_array() || last->is_object()) && !last->empty() && depth < kMaxPath) {
            path[depth++] = last;
            continue;
        }
        if (top.is_array()) {
            top.template get_ref<typename J::array_t&>().pop_back();
        } else {
            auto& members = top.template get_ref<typename J::object_t&>();
            members.erase(std::prev(members.end()));
        }
    }
}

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
// "sequence", "map"; a big number by its literal.
std::string describe_json_value(const Json& value);

// "invalid type: <description>, expected <expected>"
std::string invalid_type_text(const Json& found, std::string_view expected);

// "invalid value: integer `<n>`, expected <expected>", for an integer or a
// big integer.
std::string invalid_integer_text(const Json& found, std::string_view expected);

}  // namespace vantrel
