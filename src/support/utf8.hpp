#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, so that paths,
// arguments and captured output can always reach a JSON writer.
std::string to_utf8_lossy(std::string_view bytes);

// UTF-16 text (a Windows path or argument) as UTF-8, each unpaired surrogate
// replaced by U+FFFD and everything else kept.
std::string utf16_to_utf8_lossy(std::u16string_view text);

// Decodes one code point at `pos` of valid UTF-8 and advances `pos`.
char32_t decode_utf8_at(std::string_view text, std::size_t& pos);

// Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// The text without leading and trailing Unicode White_Space, or without
// only the one or the other. The text must be valid UTF-8.
std::string_view trim_unicode_white_space(std::string_view text);
std::string_view trim_unicode_white_space_start(std::string_view text);
std::string_view trim_unicode_white_space_end(std::string_view text);

}  // namespace vantrel
