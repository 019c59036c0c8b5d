#pragma once
// Reading JSON text that comes from outside the program: files, bridge
// messages, request lines. Every reader goes through here, so that each gets
// the same nesting bound and errors that name line and column, and reading
// takes time and memory in proportion to the text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace vantrel {

// Arrays and objects nested deeper than this are refused: no record of the
// program comes near it, and it keeps every recursive walk over a parsed
// value (copying, writing, comparing) far from the end of a thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// A parsed file with the place of each value in its text. Places are found
// by the address of the value inside `root`, so the document is move-only.
struct JsonDocument {
    Json root;
    std::string text;

    JsonDocument() = default;
    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // " at line L column C" for the end of `value`, a value inside `root`;
    // "" when unknown.
    std::string location_of(const Json& value) const;

    // With `DuplicateKeys::record`: the error for the first key repeated in
    // `object`, a value inside `root` (the later value was kept).
    std::optional<std::string> duplicate_key_error(const Json& object) const;

    // Filled by the reader. Places are only looked up to report an error, so
    // they are kept in reading order and searched then.
    std::size_t root_end = 0;
    std::vector<std::pair<const Json*, std::size_t>> value_end;
    // By the object's member map, which keeps its address when the object
    // value itself moves.
    struct RepeatedKey {
        std::string key;
        std::size_t offset;
    };
    std::unordered_map<const Json::object_t*, RepeatedKey> repeated_key;
    // Values that a repeated key replaced, kept alive so that no later value
    // is allocated at their address and inherits their places or notes.
    std::vector<Json> replaced;
};

// " at line L column C" for the byte offset `consumed` of `text`: the line
// and column of the last byte read.
std::string text_location(std::string_view text, std::size_t consumed);

// `refuse`: a key repeated in any object fails the parse. `record`: it is
// noted in the document, for readers that refuse it only in the objects
// they read as records and skip other values whatever they hold.
enum class DuplicateKeys { refuse, record };

// Strict reading of a file's text: a leading byte-order mark and anything
// after the value are refused.
Result<JsonDocument> parse_json_text(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::refuse);

// One message or request line as a bare value, without places: a key repeated
// in an object keeps its last value, and a leading byte-order mark is skipped.
Result<Json> parse_json_value(std::string_view text);

// A position inside a parsed value, for readers that report errors with the
// place of the value in its text when the value came from text.
class JsonCursor {
public:
    explicit JsonCursor(const Json& value, const JsonDocument* document = nullptr)
        : value_(&value), document_(document) {}

    const Json& value() const { return *value_; }
    // A member or element of this value.
    JsonCursor child(const Json& value) const { return JsonCursor(value, document_); }

    // The message with the value's line and column appended when known.
    Error error(std::string message) const;

    // The recorded error of a key repeated in this object, if any.
    std::optional<Error> duplicate_key() const;

private:
    const Json* value_;
    const JsonDocument* document_;
};

}  // namespace vantrel
