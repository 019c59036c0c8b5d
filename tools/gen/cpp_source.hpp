#pragma once
// Pieces of generated C++ source.
#include <string>
#include <string_view>

namespace vantrel::gen {

// A C++ string literal holding exactly these bytes.
std::string cpp_string_literal(std::string_view bytes);

// The bytes as a comma-separated list of hexadecimal values, 16 a line.
std::string cpp_byte_list(std::string_view bytes);

}  // namespace vantrel::gen
