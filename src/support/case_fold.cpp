/*
 * Folds text by simple case folding one code point at a time: ASCII by arithmetic, everything else
 * through a sorted table of from/to pairs searched by binary search. Input that is not valid UTF-8
 * first goes through to_utf8_lossy, so the decoder only ever sees well-formed bytes, and each
 * folded code point is encoded back to UTF-8.
 */
#include "support/case_fold.hpp"

#include <algorithm>
#include <iterator>

#include "support/utf8.hpp"

namespace vantrel {
namespace {

struct Folding {
    char32_t from;
    char32_t to;
};

constexpr Folding kFoldings[] = {
#include "case_folding_table.inc"
};

// The sort order is checked at compile time, so an unsorted table fails the build instead of
// silently missing lookups.
static_assert(std::is_sorted(std::begin(kFoldings), std::end(kFoldings),
                             [](const Folding& a, const Folding& b) { return a.from < b.from; }),
              "the folding table is looked up by binary search");

char32_t fold(char32_t c) {
    // In ASCII only A to Z change; for example 'Q' (0x51) plus 0x20 gives 0x71, 'q'.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    auto at = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), c,
                               [](const Folding& f, char32_t code) { return f.from < code; });
    // lower_bound finds the first entry whose from is not less than c; code points absent from the
    // table fold to themselves.
    return at != std::end(kFoldings) && at->from == c ? at->to : c;
}

void append_utf8(std::string& out, char32_t c) {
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
}

std::string fold_valid(std::string_view text) {
    std::string out;
    // The reserve is only a size hint; the folded text may still grow past it.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) append_utf8(out, fold(decode_utf8_at(text, pos)));
    return out;
}

}  // namespace

std::string fold_case(std::string_view text) {
    if (is_valid_utf8(text)) return fold_valid(text);
    return fold_valid(to_utf8_lossy(text));
}

// Both sides are folded in full and compared as bytes. Ill-formed bytes all become U+FFFD, so the
// lone bytes 0x80 and 0xFF compare equal.
bool equal_ignoring_case(std::string_view a, std::string_view b) { return fold_case(a) == fold_case(b); }

}  // namespace vantrel
