#pragma once
// How a fuzz target reports a broken rule: what went wrong and the text it
// concerns on stderr, then an abort that libFuzzer keeps the input for.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vantrel::fuzz {

inline void require(bool holds, const char* rule, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "%s\n%.*s\n", rule, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Errors read from text end with " at line L column C".
inline bool names_line_and_column(std::string_view error) {
    auto at = error.rfind(" at line ");
    return at != std::string_view::npos && error.find(" column ", at) != std::string_view::npos;
}

}  // namespace vantrel::fuzz
