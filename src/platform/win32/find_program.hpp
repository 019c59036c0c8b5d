#pragma once
// Finding a program's file the way this program starts its children.
#include <optional>
#include <string>

namespace vantrel::platform {

// The program's file, found through the absolute directories of PATH only
// (".exe" added when the name has no extension); a name with a folder part
// is taken as it is. Unlike CreateProcessW's own search, neither the executable's
// folder nor the current folder is tried first, so a file of that name
// planted in a workspace opened as the current folder is never started.
std::optional<std::wstring> find_program(const std::wstring& name);

}  // namespace vantrel::platform
