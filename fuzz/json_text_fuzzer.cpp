// Any bytes as JSON text, from a file or as a message: an error names its
// line and column and never carries the library's own tag; a file and a
// message read the same value; and whatever follows a complete value, a NUL
// byte included, is refused at its place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "json/json_text.hpp"

using vantrel::fuzz::require;

namespace {

// An error quotes what it last read, which may hold anything.
void require_good_error(const std::string& error, std::string_view text) {
    require(vantrel::fuzz::names_line_and_column(error), "an error without its place", error);
    constexpr std::string_view tag = "[json.exception";
    require(text.find(tag) != std::string_view::npos || error.find(tag) == std::string::npos,
            "the library's tag in an error", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = vantrel::parse_json_text(text, vantrel::DuplicateKeys::record);
    auto value = vantrel::parse_json_value(text);
    if (!document) require_good_error(document.error(), text);
    if (!value) require_good_error(value.error(), text);
    // A message may begin with a byte-order mark, a file may not.
    if (text.starts_with("\xEF\xBB\xBF")) return 0;
    require(document.ok() == value.ok(), "a file and a message read differently", text);
    if (!document) return 0;
    require(document->root == *value, "a file and a message hold different values", text);

    for (std::string_view tail : {std::string_view("\0", 1), std::string_view("\0junk", 5), std::string_view(" x")}) {
        std::string longer(text);
        longer += tail;
        auto refused = vantrel::parse_json_value(longer);
        require(!refused.ok(), "a text with a tail was read", longer);
        require_good_error(refused.error(), longer);
        const std::string place = vantrel::text_location(longer, text.size() + tail.find_first_not_of(' ') + 1);
        require(refused.error().ends_with(place), "the tail is refused at another place", refused.error());
    }
    return 0;
}
