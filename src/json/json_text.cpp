#include "json/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <new>
#include <vector>

namespace vantrel {
namespace {

// The library's id for a number it cannot hold.
constexpr int kNumberOverflow = 406;

// What the library would say of any other byte out of place.
constexpr std::string_view kNulByteRead = "invalid literal; last read: '<U+0000>'";

bool is_number_byte(char c) { return std::string_view("0123456789+-.eE").find(c) != std::string_view::npos; }

// A number of the text that the library cannot hold, by the offset where
// its literal begins.
struct BigLiteral {
    std::string literal;
    BigNumberKind kind;
};
using BigNumbers = std::map<std::size_t, BigLiteral>;

// Saturates far beyond any exponent that matters.
long long saturating_decimal(std::string_view digits) {
    long long value = 0;
    for (char c : digits) value = std::min<long long>(value * 10 + (c - '0'), 1'000'000'000);
    return value;
}

// The kind of big number `literal` is when it is a JSON number that the
// library cannot hold: an integer outside 64 bits, or a float whose
// magnitude overflows double (one that underflows reads as 0).
std::optional<BigNumberKind> unholdable_kind(std::string_view literal) {
    std::size_t i = 0;
    const bool negative = i < literal.size() && literal[i] == '-';
    if (negative) ++i;
    auto digits_from = [&](std::size_t at) {
        std::size_t end = at;
        while (end < literal.size() && literal[end] >= '0' && literal[end] <= '9') ++end;
        return end;
    };
    const std::size_t int_begin = i, int_end = digits_from(i);
    if (int_end == int_begin || (literal[int_begin] == '0' && int_end - int_begin > 1)) return std::nullopt;
    std::size_t frac_begin = int_end, frac_end = int_end;
    i = int_end;
    if (i < literal.size() && literal[i] == '.') {
        frac_begin = i + 1;
        frac_end = digits_from(frac_begin);
        if (frac_end == frac_begin) return std::nullopt;
        i = frac_end;
    }
    long long exponent = 0;
    const bool has_exponent = i < literal.size() && (literal[i] == 'e' || literal[i] == 'E');
    if (has_exponent) {
        ++i;
        bool minus = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) minus = literal[i++] == '-';
        std::size_t exp_end = digits_from(i);
        if (exp_end == i) return std::nullopt;
        exponent = saturating_decimal(literal.substr(i, exp_end - i)) * (minus ? -1 : 1);
        i = exp_end;
    }
    if (i != literal.size()) return std::nullopt;

    const char* first = literal.data();
    const char* last = literal.data() + literal.size();
    if (frac_begin == int_end && !has_exponent) {
        std::int64_t signed_value = 0;
        std::uint64_t unsigned_value = 0;
        std::errc ec =
            negative ? std::from_chars(first, last, signed_value).ec : std::from_chars(first, last, unsigned_value).ec;
        if (ec == std::errc::result_out_of_range) return BigNumberKind::integer;
        return std::nullopt;
    }
    double value = 0;
    if (std::from_chars(first, last, value).ec == std::errc() && std::isfinite(value)) return std::nullopt;
    // Out of range either way: too large when the first significant digit
    // stands left of the point once the exponent is applied.
    std::string_view int_digits = literal.substr(int_begin, int_end - int_begin);
    std::string_view frac_digits = literal.substr(frac_begin, frac_end - frac_begin);
    long long leading;
    if (auto nonzero = int_digits.find_first_not_of('0'); nonzero != std::string_view::npos) {
        leading = static_cast<long long>(int_digits.size() - nonzero);
    } else if (auto frac_nonzero = frac_digits.find_first_not_of('0'); frac_nonzero != std::string_view::npos) {
        leading = -static_cast<long long>(frac_nonzero);
    } else {
        return std::nullopt;  // zero
    }
    if (leading + exponent > 0) return BigNumberKind::floating;
    return std::nullopt;
}

// Every number of the text that the library cannot hold. Strings are
// stepped over as the library reads them, so digits in them are no number.
BigNumbers unholdable_numbers(std::string_view text) {
    BigNumbers found;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) continue;
        std::size_t end = i;
        while (end < text.size() && is_number_byte(text[end])) ++end;
        std::string_view literal = text.substr(i, end - i);
        if (auto kind = unholdable_kind(literal)) found.emplace(i, BigLiteral{std::string(literal), *kind});
        i = end - 1;
    }
    return found;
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

// Builds the value from the parser's events with an explicit stack, so that
// the work per event is constant: nothing here grows with the depth of the
// value but the stack itself, which the depth bound keeps short.
class ValueBuilder : public nlohmann::json_sax<Json> {
public:
    // `document` null: a bare value, no places, repeated keys keep the last.
    // `big`: the numbers of `text` that stand there as "0" (BigNumbers).
    ValueBuilder(Json& root, std::string_view text, const std::size_t& consumed, JsonDocument* document,
                 DuplicateKeys duplicates, const BigNumbers* big = nullptr)
        : root_(root), text_(text), consumed_(consumed), document_(document), duplicates_(duplicates), big_(big) {}

    std::optional<std::string> error;
    // The library could not hold a number of the text (1e999).
    bool number_overflow = false;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return number(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(Json(v)); }
    bool number_float(number_float_t v, const string_t& literal) override {
        // The library reads an integer beyond 64 bits as a float.
        if (literal.find_first_of(".eE") == string_t::npos) return number(big_number(literal, BigNumberKind::integer));
        return number(Json(v));
    }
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
        // Keep the library's description; drop its tag ("[json.exception.
        // parse_error.101] ") and its own place ("parse error at line 1,
        // column 4: ").
        std::string reason = ex.what();
        if (reason.starts_with("[json.exception.")) {
            auto tag_end = reason.find("] ");
            reason.erase(0, tag_end == std::string::npos ? 0 : tag_end + 2);
        }
        if (reason.starts_with("parse error")) {
            auto colon = reason.find(": ");
            if (colon != std::string::npos) reason.erase(0, colon + 2);
        }
        // The library takes a NUL byte outside a string for the end of the
        // text; it is a byte like any other that has no place there.
        constexpr std::string_view end_of_input = "unexpected end of input";
        if (position > 0 && position <= text_.size() && text_[position - 1] == '\0') {
            if (auto at = reason.find(end_of_input); at != std::string::npos)
                reason.replace(at, end_of_input.size(), kNulByteRead);
        }
        number_overflow = number_overflow || ex.id == kNumberOverflow;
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

    bool put(Json value) {
        ended(place(std::move(value)), consumed_);
        return true;
    }

    bool number(Json value) {
        // A number is only known to end once the byte after it was read.
        std::size_t end = consumed_;
        while (end > 0 && !is_number_byte(text_[end - 1])) --end;
        if (big_ != nullptr && end > 0) {
            if (auto found = big_->find(end - 1); found != big_->end()) {
                value = big_number(found->second.literal, found->second.kind);
                end = found->first + found->second.literal.size();
            }
        }
        ended(place(std::move(value)), end);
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
    const BigNumbers* big_;
    std::vector<Frame> stack_;
};

struct ParseOutcome {
    std::optional<std::string> error;
    bool number_overflow = false;
};

ParseOutcome parse_once(Json& root, std::string_view text, JsonDocument* document, DuplicateKeys duplicates,
                        const BigNumbers* big) {
    std::size_t consumed = 0;
    CountingIterator first{text.data(), &consumed};
    CountingIterator last{text.data() + text.size(), &consumed};
    ValueBuilder builder(root, text, consumed, document, duplicates, big);
    bool ok = false;
    try {
        ok = Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true);
    } catch (const std::bad_alloc&) {
        // What was read goes without needing more memory (release_json).
        release_json(root);
        if (document != nullptr) {
            for (Json& value : document->replaced) release_json(value);
        }
        throw;
    }
    if (ok && !builder.error) {
        // The value was complete when the library took a NUL byte for the end.
        if (consumed > 0 && text[consumed - 1] == '\0') {
            return {"syntax error while parsing value - " + std::string(kNulByteRead) + "; expected end of input" +
                        text_location(text, consumed),
                    false};
        }
        return {};
    }
    return {builder.error.value_or("invalid JSON text"), builder.number_overflow};
}

// Parses `text` into `root`; the error text on failure.
std::optional<std::string> parse_into(Json& root, std::string_view text, JsonDocument* document,
                                      DuplicateKeys duplicates) {
    ParseOutcome outcome = parse_once(root, text, document, duplicates, nullptr);
    if (!outcome.number_overflow) return outcome.error;
    // A number too large for the library stops it. Such texts are read
    // again with each of those numbers written as "0" and spaces, which
    // keeps every place in the text, and the number is put back as read.
    BigNumbers big = unholdable_numbers(text);
    if (big.empty()) return outcome.error;
    std::string patched(text);
    for (const auto& [offset, number] : big) {
        patched.replace(offset, number.literal.size(), number.literal.size(), ' ');
        patched[offset] = '0';
    }
    root = Json();
    if (document != nullptr) {
        document->root_end = 0;
        document->value_end.clear();
        document->repeated_key.clear();
        document->replaced.clear();
    }
    return parse_once(root, patched, document, duplicates, &big).error;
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
