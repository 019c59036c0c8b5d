#pragma once
// The JSON form of a launch configuration, as the page sends it and as
// `load_launch` answers it.
#include <string>

#include "json/json.hpp"
#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

// Strict reading: every field required but `langs` (and `hidden` of an
// environment entry), exact JSON types, keys visited in ascending byte order
// so that the first wrong value by key order is the one reported.
Result<LaunchConfig> read_launch_config(const Json& value);

// Compact JSON with every key of launch_fields, in its order.
std::string write_launch_config(const LaunchConfig& config);

}  // namespace vantrel
