/*
 * Renders bytes as pieces of C++ source: an escaped string literal, or a hexadecimal list for
 * array initializers.
 */
#include "gen/cpp_source.hpp"

#include <cstdio>

namespace vantrel::gen {

std::string cpp_string_literal(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            // Octal escapes end after three digits, so a following digit
            // cannot extend them; '?' is escaped against trigraphs.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string cpp_byte_list(std::string_view bytes) {
    std::string out;
    // Each byte takes six characters, "0xab," plus one separator; the indent every 16 bytes adds a
    // little more.
    out.reserve(bytes.size() * 6);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02x,", static_cast<unsigned char>(bytes[i]));
        // Lines start at bytes 0, 16, 32 and so on, so the list begins with a newline and ends
        // with a comma.
        out += (i % 16 == 0) ? "\n    " : " ";
        out += buf;
    }
    return out;
}

}  // namespace vantrel::gen
