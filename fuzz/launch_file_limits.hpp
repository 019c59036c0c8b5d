#pragma once
// What the launch-file text can carry, stated on its own terms so that the
// fuzz targets can hold the writer and the reader to it.
#include <string_view>

#include "launch/launch_config.hpp"

namespace vantrel::fuzz {

// True when every value the writer puts on a line comes back unchanged: a
// single line (no line feed, no carriage return) without white space at its
// ends; no " #" (but in agent-args);
// no "# @hidden" in an environment entry; no "-yolo" ending on an agent
// without yolo; no ":" inside a volume's paths (a drive-letter source before
// an absolute container path aside); port sides without "," and with at most
// the address colon; list names non-empty, without "," or blank ends; and
// languages that are distinct canonical names or exactly ["none"].
bool within_launch_file_limits(const LaunchConfig& config);

// The configuration as the reader gives it back: ports with an empty side,
// volumes with an empty path and environment entries with an empty key are
// not written; a gpu value the writer does not know reads as "off".
LaunchConfig as_read_back(LaunchConfig config);

// Aborts with both forms on stderr when the writer's text does not read back
// as `as_read_back(config)` for a configuration within the limits, or when
// the JSON form does not read back as `config`.
void check_read_after_write(const LaunchConfig& config);

// Aborts with the forms on stderr when what the reader gives back for `text`
// could not be saved (the writer refuses a value), or does not read back as
// itself (as `as_read_back` tells) from the writer's text.
void check_write_after_read(std::string_view text);

}  // namespace vantrel::fuzz
