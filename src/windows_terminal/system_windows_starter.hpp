#pragma once
#include "windows_terminal/windows_terminal_launch.hpp"

namespace vantrel {

// The Windows terminal launch's view of the running system (Windows only).
WindowsTerminalStarter& system_windows_terminal_starter();

}  // namespace vantrel
