#pragma once
// The launch file: one setting per line, "key value", written with only what
// differs from the defaults and read leniently (hand edits, comments, short
// key aliases, several spellings of values).
#include <string>
#include <string_view>

#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

// The file's text: two comment lines, then one line per non-default setting,
// each ended by a line feed. Values are written verbatim.
std::string format_launch_file(const LaunchConfig& config);

// Success when every value can be written: none holds a line feed or a
// carriage return, which would end its line and give the launcher a line
// of its own; otherwise "Value of `FIELD` cannot contain a line break".
// Whatever the reader gives back passes.
Status check_launch_file_values(const LaunchConfig& config);

// Starts from the defaults and applies each usable line; never fails. Lines
// end at a line feed, a carriage return or both, as editors of every system
// write them. Text that is not valid UTF-8 is read with U+FFFD in place of
// the bad bytes; one leading byte-order mark is skipped.
LaunchConfig parse_launch_file(std::string_view text);

// The same for text already known to be valid UTF-8, which is not checked
// again.
LaunchConfig parse_valid_launch_file(std::string_view utf8_text);

}  // namespace vantrel
