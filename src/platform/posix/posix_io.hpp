#pragma once
// The POSIX calls' error values as the system's display text, and writing
// a whole text to a descriptor.
#include <errno.h>

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace vantrel::platform {

// The display text of an errno value ("No such file or directory").
std::string errno_text(int code);

// The failure with that text; by default for the current errno.
Error errno_failure(int code = errno);

// Writes all of the text, going on after signals and short writes: 0 once
// everything is written, or the errno value of the write that failed.
int write_all(int fd, std::string_view text);

}  // namespace vantrel::platform
