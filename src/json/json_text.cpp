#include "json/json_text.hpp"

#include <iterator>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {
namespace {

std::string escape_pointer_token(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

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

class DocumentBuilder : public nlohmann::json_sax<Json> {
public:
    DocumentBuilder(JsonDocument& doc, const std::size_t& consumed, DuplicateKeys duplicates)
        : doc_(doc), consumed_(consumed), duplicates_(duplicates) {}

    std::optional<std::string> error;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v), true); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v), true); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        Json* slot = place(Json::object());
        stack_.push_back({slot, pending_pointer_, {}, {}, 0});
        return true;
    }
    bool key(string_t& k) override {
        Frame& frame = stack_.back();
        if (!frame.keys.insert(k).second) {
            std::string text = "duplicate field `" + k + "`" + text_location(doc_.text, consumed_);
            if (duplicates_ == DuplicateKeys::refuse) {
                error = std::move(text);
                return false;
            }
            doc_.duplicate_key.try_emplace(frame.pointer, std::move(text));
        }
        frame.key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        Json* slot = place(Json::array());
        stack_.push_back({slot, pending_pointer_, {}, {}, 0});
        return true;
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // Keep the library's description, drop its own prefix and position.
        std::string what = ex.what();
        auto colon = what.find(": ");
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        std::size_t at = position > doc_.text.size() ? doc_.text.size() : position;
        error = reason + text_location(doc_.text, at);
        return false;
    }

private:
    struct Frame {
        Json* container;
        std::string pointer;
        std::set<std::string> keys;
        std::string key;
        std::size_t next_index;
    };

    // Where the next value goes, and its pointer; returns its slot.
    Json* place(Json value) {
        if (stack_.empty()) {
            doc_.root = std::move(value);
            pending_pointer_ = "";
            return &doc_.root;
        }
        Frame& frame = stack_.back();
        if (frame.container->is_object()) {
            pending_pointer_ = frame.pointer + "/" + escape_pointer_token(frame.key);
            Json& slot = (*frame.container)[frame.key];
            slot = std::move(value);
            return &slot;
        }
        pending_pointer_ = frame.pointer + "/" + std::to_string(frame.next_index++);
        frame.container->push_back(std::move(value));
        return &frame.container->back();
    }

    bool put(Json value, bool lookahead = false) {
        place(std::move(value));
        std::size_t end = consumed_;
        // A number is only known to end once the byte after it was read.
        if (lookahead) {
            while (end > 0 && std::string_view("0123456789+-.eE").find(doc_.text[end - 1]) == std::string_view::npos)
                --end;
        }
        doc_.value_end[pending_pointer_] = end;
        return true;
    }

    bool close() {
        doc_.value_end[stack_.back().pointer] = consumed_;
        stack_.pop_back();
        return true;
    }

    JsonDocument& doc_;
    const std::size_t& consumed_;
    DuplicateKeys duplicates_;
    std::vector<Frame> stack_;
    std::string pending_pointer_;
};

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

std::string JsonDocument::location_of(const std::string& pointer) const {
    auto found = value_end.find(pointer);
    return found == value_end.end() ? std::string() : text_location(text, found->second);
}

Result<JsonDocument> parse_json_text(std::string_view text, DuplicateKeys duplicates) {
    JsonDocument doc;
    doc.text = std::string(text);
    // The library would skip a byte-order mark; a file with one is refused.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return fail("expected value at line 1 column 1");
    std::size_t consumed = 0;
    CountingIterator first{doc.text.data(), &consumed};
    CountingIterator last{doc.text.data() + doc.text.size(), &consumed};
    DocumentBuilder builder(doc, consumed, duplicates);
    bool ok = Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true);
    if (!ok || builder.error) return fail(builder.error.value_or("invalid JSON text"));
    return doc;
}

JsonCursor JsonCursor::member(const std::string& key, const Json& child) const {
    return JsonCursor(child, document_, pointer_ + "/" + escape_pointer_token(key));
}

JsonCursor JsonCursor::element(std::size_t index, const Json& child) const {
    return JsonCursor(child, document_, pointer_ + "/" + std::to_string(index));
}

std::optional<Error> JsonCursor::duplicate_key() const {
    if (document_ == nullptr) return std::nullopt;
    auto found = document_->duplicate_key.find(pointer_);
    if (found == document_->duplicate_key.end()) return std::nullopt;
    return Error{found->second};
}

Error JsonCursor::error(std::string message) const {
    if (document_ != nullptr) message += document_->location_of(pointer_);
    return Error{std::move(message)};
}

}  // namespace vantrel
