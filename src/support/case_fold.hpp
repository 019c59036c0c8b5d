#pragma once
// Letter case as the file systems of Windows and macOS ignore it, by one rule
// on every platform: Unicode's simple case folding ("Ä" and "ä" are one
// name, as are "K" and the Kelvin sign). Names that travel between systems
// (shared launches, through git) clash on one of them when they clash here.
#include <string>
#include <string_view>

namespace vantrel {

// The text with every character replaced by its simple case folding. Text
// that is not valid UTF-8 is folded after its ill-formed bytes became U+FFFD.
std::string fold_case(std::string_view text);

bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace vantrel
