#pragma once
// Strict reading of JSON file text: a key repeated in one object is an
// error naming the key, a leading byte-order mark and anything after the
// value are refused, and every error names its line and column.
#include <cstddef>
#include <map>
#include <optional>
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
    // With `DuplicateKeys::record`: the error for the first key repeated in
    // an object, by the object's JSON pointer (the later value is kept).
    std::map<std::string, std::string> duplicate_key;

    // " at line L column C" for the value at `pointer`, "" when unknown.
    std::string location_of(const std::string& pointer) const;
};

// " at line L column C" for the byte offset `consumed` of `text`: the line
// and column of the last byte read.
std::string text_location(std::string_view text, std::size_t consumed);

// `refuse`: a key repeated in any object fails the parse. `record`: it is
// noted in `duplicate_key`, for readers that refuse it only in the objects
// they read as records and skip other values whatever they hold.
enum class DuplicateKeys { refuse, record };

Result<JsonDocument> parse_json_text(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::refuse);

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

    // The recorded error of a key repeated in this object, if any.
    std::optional<Error> duplicate_key() const;

private:
    const Json* value_;
    const JsonDocument* document_;
    std::string pointer_;
};

}  // namespace vantrel
