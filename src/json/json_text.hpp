#pragma once
// Strict reading of JSON file text: a key repeated in one object is an
// error naming the key, a leading byte-order mark and anything after the
// value are refused, and every error names its line and column.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "support/result.hpp"

namespace vantrel {

struct JsonDocument {
    Json root;
    std::string text;
    // End offset (bytes consumed) of every value, by its JSON pointer.
    std::map<std::string, std::size_t> value_end;

    // " at line L column C" for the value at `pointer`, "" when unknown.
    std::string location_of(const std::string& pointer) const;
};

// " at line L column C" for the byte offset `consumed` of `text`: the line
// and column of the last byte read.
std::string text_location(std::string_view text, std::size_t consumed);

Result<JsonDocument> parse_json_text(std::string_view text);

// A position inside a parsed value, for readers that report errors with the
// place of the value in its text when the value came from text.
class JsonCursor {
public:
    JsonCursor(const Json& value, const JsonDocument* document = nullptr, std::string pointer = "")
        : value_(&value), document_(document), pointer_(std::move(pointer)) {}

    const Json& value() const { return *value_; }
    JsonCursor member(const std::string& key, const Json& child) const;
    JsonCursor element(std::size_t index, const Json& child) const;

    // The message with the value's line and column appended when known.
    Error error(std::string message) const;

private:
    const Json* value_;
    const JsonDocument* document_;
    std::string pointer_;
};

}  // namespace vantrel
