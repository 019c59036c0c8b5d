#include "json/json_text.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vantrel {
namespace {

// Counts the bytes that the parser has pulled, so that callbacks know where
// in the text they are.
struct CountingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    std::size_t* consumed = nullptr;

    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        ++*consumed;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }
    bool operator!=(const CountingIterator& other) const { return at != other.at; }
};

// Builds the value from the parser's events with an explicit stack, so that
// the work per event is constant: nothing here grows with the depth of the
// value but the stack itself, which the depth bound keeps short.
class ValueBuilder : public nlohmann::json_sax<Json> {
public:
    // `document` null: a bare value, no places, repeated keys keep the last.
    ValueBuilder(Json& root, std::string_view text, const std::size_t& consumed, JsonDocument* document,
                 DuplicateKeys duplicates)
        : root_(root), text_(text), consumed_(consumed), document_(document), duplicates_(duplicates) {}

    std::optional<std::string> error;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v), true); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v), true); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Frame& frame = stack_.back();
        if (document_ != nullptr && frame.container->contains(k)) {
            if (duplicates_ == DuplicateKeys::refuse) {
                error = "duplicate field `" + k + "`" + text_location(text_, consumed_);
                return false;
            }
            document_->repeated_key.try_emplace(&frame.container->get_ref<Json::object_t&>(),
                                                JsonDocument::RepeatedKey{k, consumed_});
            frame.repeated = true;
        }
        frame.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // Keep the library's description, drop its own prefix and position.
        std::string what = ex.what();
        auto colon = what.find(": ");
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        error = reason + text_location(text_, position);
        return false;
    }

private:
    struct Frame {
        Json* container;
        std::string key;                // objects: the key of the member being read
        bool repeated = false;          // objects: that key was read before
        std::vector<std::size_t> ends;  // arrays: where each element ended
    };

    // Puts the value where the next one goes; returns its slot.
    Json* place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& frame = stack_.back();
        if (frame.container->is_object()) {
            Json& slot = (*frame.container)[frame.key];
            if (frame.repeated) document_->replaced.push_back(std::move(slot));
            frame.repeated = false;
            slot = std::move(value);
            return &slot;
        }
        frame.container->push_back(std::move(value));
        return &frame.container->back();
    }

    // Notes where the value in `slot` ended. A member of an object keeps its
    // address; an element of an array only once the array is complete.
    void ended(const Json* slot, std::size_t end) {
        if (document_ == nullptr) return;
        if (stack_.empty()) {
            document_->root_end = end;
        } else if (stack_.back().container->is_object()) {
            document_->value_end.emplace_back(slot, end);
        } else {
            stack_.back().ends.push_back(end);
        }
    }

    bool put(Json value, bool lookahead = false) {
        const Json* slot = place(std::move(value));
        std::size_t end = consumed_;
        // A number is only known to end once the byte after it was read.
        if (lookahead) {
            while (end > 0 && std::string_view("0123456789+-.eE").find(text_[end - 1]) == std::string_view::npos) --end;
        }
        ended(slot, end);
        return true;
    }

    bool open(Json empty) {
        if (stack_.size() == kMaxJsonDepth) {
            error = "too deeply nested: more than " + std::to_string(kMaxJsonDepth) + " levels of arrays and objects" +
                    text_location(text_, consumed_);
            return false;
        }
        Json* slot = place(std::move(empty));
        stack_.push_back({slot, {}, false, {}});
        return true;
    }

    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (document_ != nullptr && frame.container->is_array()) {
            for (std::size_t i = 0; i < frame.ends.size(); ++i)
                document_->value_end.emplace_back(&(*frame.container)[i], frame.ends[i]);
        }
        ended(frame.container, consumed_);
        return true;
    }

    Json& root_;
    std::string_view text_;
    const std::size_t& consumed_;
    JsonDocument* document_;
    DuplicateKeys duplicates_;
    std::vector<Frame> stack_;
};

// Parses `text` into `root`; the error text on failure.
std::optional<std::string> parse_into(Json& root, std::string_view text, JsonDocument* document,
                                      DuplicateKeys duplicates) {
    std::size_t consumed = 0;
    CountingIterator first{text.data(), &consumed};
    CountingIterator last{text.data() + text.size(), &consumed};
    ValueBuilder builder(root, text, consumed, document, duplicates);
    bool ok = Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true);
    if (ok && !builder.error) return std::nullopt;
    return builder.error.value_or("invalid JSON text");
}

}  // namespace

std::string text_location(std::string_view text, std::size_t consumed) {
    if (consumed > text.size()) consumed = text.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(consumed - line_start);
}

std::string JsonDocument::location_of(const Json& value) const {
    if (&value == &root) return text_location(text, root_end);
    // The last entry wins: a repeated key's slot holds the later value.
    auto found =
        std::find_if(value_end.rbegin(), value_end.rend(), [&](const auto& entry) { return entry.first == &value; });
    return found == value_end.rend() ? std::string() : text_location(text, found->second);
}

std::optional<std::string> JsonDocument::duplicate_key_error(const Json& object) const {
    if (!object.is_object()) return std::nullopt;
    auto found = repeated_key.find(&object.get_ref<const Json::object_t&>());
    if (found == repeated_key.end()) return std::nullopt;
    return "duplicate field `" + found->second.key + "`" + text_location(text, found->second.offset);
}

Result<JsonDocument> parse_json_text(std::string_view text, DuplicateKeys duplicates) {
    // The library would skip a byte-order mark; a file with one is refused.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return fail("expected value at line 1 column 1");
    JsonDocument doc;
    doc.text = std::string(text);
    if (auto error = parse_into(doc.root, doc.text, &doc, duplicates)) return fail(std::move(*error));
    return doc;
}

Result<Json> parse_json_value(std::string_view text) {
    Json value;
    if (auto error = parse_into(value, text, nullptr, DuplicateKeys::record)) return fail(std::move(*error));
    return value;
}

std::optional<Error> JsonCursor::duplicate_key() const {
    if (document_ == nullptr) return std::nullopt;
    if (auto text = document_->duplicate_key_error(*value_)) return Error{std::move(*text)};
    return std::nullopt;
}

Error JsonCursor::error(std::string message) const {
    if (document_ != nullptr) message += document_->location_of(*value_);
    return Error{std::move(message)};
}

}  // namespace vantrel
