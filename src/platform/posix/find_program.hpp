#pragma once
// Finding a program's file the way this program starts its children.
#include <string>

#include "support/result.hpp"

namespace vantrel::platform {

// The file to start for `name`. A name that holds "/" is taken as it is.
// Otherwise the first executable regular file of that name in a folder of
// PATH ("/bin:/usr/bin" when PATH is unset). Only absolute folders count:
// an empty or relative element would name the current folder, which may be
// an opened repository, so a program planted there is never started. When
// nothing fits: "<name> was not found on PATH", or, when only files that
// cannot be run were found, "<name> could not be started: Permission denied".
Result<std::string> find_program(const std::string& name);

}  // namespace vantrel::platform
