/*
 * Validates, repairs and decodes UTF-8, and converts UTF-16, all built on one sequence check.
 * valid_sequence_length measures each well-formed character; is_valid_utf8 and to_utf8_lossy walk
 * the bytes with it. decode_utf8_at and the white-space trimmers then read code points from text
 * that has passed those checks, without checking again.
 */
#include "support/utf8.hpp"

namespace vantrel {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when ill-formed
// (the Unicode "maximal subpart" rules decide how much one U+FFFD replaces).
std::size_t valid_sequence_length(std::string_view s, std::size_t i, std::size_t& bad_len) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    bad_len = 1;
    if (b0 < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 would only start overlong two-byte forms, and leads from F5 up would lie beyond
    // U+10FFFF, so all of these fall to the ill-formed branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // A0 after E0 rules out overlong three-byte forms, and 9F after ED rules out the
        // surrogates D800 to DFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        // 90 after F0 rules out overlong four-byte forms, and 8F after F4 caps the range at
        // U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // Running out of bytes counts as ill-formed.
        if (i + k >= s.size()) return 0;
        unsigned char b = byte(i + k);
        // Only the first continuation byte has the narrowed range; later ones take any value from
        // 80 to BF.
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
        // bad_len counts the lead and the continuations accepted so far, so a truncated "E2 82" at
        // the end becomes one U+FFFD. With "E0 80" the 80 fails at once, giving two replacements,
        // one for each byte.
        bad_len = k + 1;
    }
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 0;
        std::size_t n = valid_sequence_length(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 0;
        std::size_t n = valid_sequence_length(bytes, i, bad);
        if (n == 0) {
            // These three bytes encode U+FFFD. bad is at least 1, so the loop always advances.
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string out;
    // The reserve is one byte per unit, as a hint.
    out.reserve(text.size());
    auto append = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            append(0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (high || low) {
            // A surrogate without its partner becomes U+FFFD.
            append(0xFFFD);
        } else {
            append(unit);
        }
    }
    return out;
}

// This needs valid UTF-8 at pos: the lead byte alone picks the length, and nothing is
// bounds-checked. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t decode_utf8_at(std::string_view s, std::size_t& pos) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
    char32_t c = b(pos);
    if (c < 0x80) {
        pos += 1;
        return c;
    }
    if (c < 0xE0) {
        c = ((c & 0x1F) << 6) | (b(pos + 1) & 0x3F);
        pos += 2;
        return c;
    }
    if (c < 0xF0) {
        c = ((c & 0x0F) << 12) | ((b(pos + 1) & 0x3F) << 6) | (b(pos + 2) & 0x3F);
        pos += 3;
        return c;
    }
    c = ((c & 0x07) << 18) | ((b(pos + 1) & 0x3F) << 12) | ((b(pos + 2) & 0x3F) << 6) | (b(pos + 3) & 0x3F);
    pos += 4;
    return c;
}

bool is_unicode_white_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // Besides the listed code points, the range U+2000 to U+200A also counts as white
            // space.
            return c >= 0x2000 && c <= 0x200A;
    }
}

// These assume valid UTF-8: callers hold text that came through a UTF-8 check.
std::string_view trim_unicode_white_space_start(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        // next is a copy of start, so the first character that is not white space is left
        // unconsumed.
        if (!is_unicode_white_space(decode_utf8_at(text, next))) break;
        start = next;
    }
    return text.substr(start);
}

std::string_view trim_unicode_white_space_end(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // end holds the byte just past the last character that is not white space. For "a"
        // followed by U+3000 it stays at 1, and text made only of white space gives an empty view.
        if (!is_unicode_white_space(decode_utf8_at(text, pos))) end = pos;
    }
    return text.substr(0, end);
}

std::string_view trim_unicode_white_space(std::string_view text) {
    // Trimming the start first means the end scan walks only the part that is left.
    return trim_unicode_white_space_end(trim_unicode_white_space_start(text));
}

}  // namespace vantrel
