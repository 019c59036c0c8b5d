#pragma once
// The rules a launch name must pass before it becomes part of a path.
#include <string_view>

#include "support/result.hpp"

namespace vantrel {

// For a name under which a file is created: not empty, at most 100 bytes of
// UTF-8, not "." or "..", none of / \ : * ? " ' < > |, and not a name that
// Windows cannot hold as a file (is_reserved_on_windows), on every
// platform, since shared launches travel with the repository.
Status validate_launch_name(std::string_view name);

// For a name that only finds a stored launch: not empty, not "." or "..",
// none of / \ :. Length and the other characters are not looked at, so a
// launch file made by hand can still be loaded, renamed, moved and deleted.
Status validate_stored_launch_name(std::string_view name);

// Whether the name holds one of the ten characters the launch-name rules forbid.
bool has_forbidden_name_char(std::string_view name);

// Whether Windows takes the name for a device (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9 and COM or LPT with a superscript 1, 2 or 3, in any
// letter case, also followed by spaces or an extension), or drops part of
// it (a trailing dot or space).
bool is_reserved_on_windows(std::string_view name);

}  // namespace vantrel
