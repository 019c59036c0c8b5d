/*
 * Turns values into text, both for output and for reader error messages. A big number is a byte
 * string tagged with a subtype and holding the number's literal. `big_number` builds one,
 * `big_number_kind` recognises one by its subtype, and the describing functions print its literal
 * rather than treating it as bytes.
 */
#include "json/json.hpp"

#include <array>
#include <charconv>

#include "support/utf8.hpp"

namespace vantrel {
namespace {

// With this handler, ill-formed UTF-8 in a string is written as U+FFFD instead of making dump
// throw.
constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

std::string big_number_text(const Json& value) {
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// An indent of -1 gives compact text with no line breaks, and ensure_ascii false keeps non-ASCII
// as UTF-8.
std::string dump_compact(const OrderedJson& value) { return value.dump(-1, ' ', false, kReplace); }
std::string dump_compact(const Json& value) { return value.dump(-1, ' ', false, kReplace); }
std::string dump_indented(const OrderedJson& value) { return value.dump(2, ' ', false, kReplace); }

// Wrapping the text as a string value gives it the same escaping and surrounding quotes as any
// dumped string.
std::string json_string_literal(std::string_view text) { return dump_compact(Json(std::string(text))); }

Json big_number(std::string_view literal, BigNumberKind kind) {
    return Json::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()), static_cast<std::uint8_t>(kind));
}

std::optional<BigNumberKind> big_number_kind(const Json& value) {
    if (!value.is_binary()) return std::nullopt;
    const auto& bytes = value.get_binary();
    // A byte string with no subtype, or with any other subtype, is no big number and is described
    // as "bytes".
    if (!bytes.has_subtype()) return std::nullopt;
    switch (bytes.subtype()) {
        case static_cast<std::uint8_t>(BigNumberKind::integer):
            return BigNumberKind::integer;
        case static_cast<std::uint8_t>(BigNumberKind::floating):
            return BigNumberKind::floating;
        default:
            return std::nullopt;
    }
}

std::string describe_json_value(const Json& value) {
    if (auto kind = big_number_kind(value)) {
        // This is checked before the type switch, since a big number's type is binary and would
        // otherwise be described as "bytes".
        return (*kind == BigNumberKind::integer ? "integer `" : "floating point `") + big_number_text(value) + "`";
    }
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float: {
            std::array<char, 64> buf{};
            double d = value.get<double>();
            auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
            std::string text(buf.data(), ec == std::errc() ? end : buf.data());
            // The shortest form of 10.0 is "10", so ".0" is appended to give "10.0". Forms such as
            // "1e+21", "inf" and "nan" are left as they are.
            if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
            return "floating point `" + text + "`";
        }
        case Json::value_t::string:
            return "string " + json_string_literal(value.get_ref<const std::string&>());
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "bytes";
    }
}

std::string invalid_type_text(const Json& found, std::string_view expected) {
    return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string invalid_integer_text(const Json& found, std::string_view expected) {
    // An unsigned value is read as uint64_t, so numbers above the int64 range keep their value.
    std::string number = big_number_kind(found)       ? big_number_text(found)
                         : found.is_number_unsigned() ? std::to_string(found.get<std::uint64_t>())
                                                      : std::to_string(found.get<std::int64_t>());
    return "invalid value: integer `" + number + "`, expected " + std::string(expected);
}

}  // namespace vantrel
